#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform::automation {

// A failed automation call. Three kinds, as a client must tell them apart:
//  - dispatch: the server raised an exception (its status code and description);
//  - com: the call itself failed (status code of the call or of object creation);
//  - stale: the object belongs to a server that has gone away, so the reference is useless.
class AutomationError : public std::runtime_error {
 public:
  enum class Kind { kDispatch, kCom, kStale };

  static AutomationError DispatchFault(int32_t scode, std::u16string description);
  static AutomationError Com(int32_t hresult);
  static AutomationError Stale();

  Kind kind() const { return kind_; }
  int32_t code() const { return code_; }
  const std::u16string& description() const { return description_; }

 private:
  AutomationError(Kind kind, int32_t code, std::u16string description);

  Kind kind_;
  int32_t code_;
  std::u16string description_;
};

}  // namespace platform::automation
