#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/automation/Dispatch.h"

namespace platform::automation {

// The installed automation servers by programmatic identifier. A server registers a factory that
// hands out its application object (starting the server when it does not run). Thread-safe.
class ClassRegistry {
 public:
  using Factory = std::function<DispatchPtr()>;

  static ClassRegistry& Instance();

  void Register(const std::string& progId, Factory factory);
  void Unregister(const std::string& progId);

  // Whether a server of that identifier is installed (the class lookup of a client).
  bool IsRegistered(const std::string& progId) const;

  // Creates (or reaches the running) object of the identifier; raises AutomationError on failure.
  DispatchPtr CreateObject(const std::string& progId) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Factory> factories_;
};

}  // namespace platform::automation
