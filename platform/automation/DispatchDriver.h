#pragma once

#include <string>
#include <vector>

#include "platform/automation/Dispatch.h"

namespace platform::automation {

// Typed get, put and call on one automation object by dispatch id. A null object fails every call
// with an invalid-pointer error. Copies share the object.
class DispatchDriver {
 public:
  DispatchDriver() = default;
  explicit DispatchDriver(DispatchPtr object) : object_(std::move(object)) {}

  Variant Get(int32_t dispid) const;
  void Put(int32_t dispid, Variant value) const;
  Variant Call(int32_t dispid, const std::vector<Variant>& args = {}) const;

  int32_t GetInt(int32_t dispid) const { return Get(dispid).ToInt(); }
  float GetFloat(int32_t dispid) const { return Get(dispid).ToFloat(); }
  std::u16string GetText(int32_t dispid) const { return Get(dispid).ToText(); }
  DispatchDriver GetObject(int32_t dispid) const;
  DispatchDriver CallForObject(int32_t dispid, const std::vector<Variant>& args = {}) const;

  const DispatchPtr& object() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  const DispatchPtr& Checked() const;

  DispatchPtr object_;
};

}  // namespace platform::automation
