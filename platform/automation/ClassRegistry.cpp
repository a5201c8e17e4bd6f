#include "platform/automation/ClassRegistry.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/HResult.h"

namespace platform::automation {

ClassRegistry& ClassRegistry::Instance() {
  static ClassRegistry registry;
  return registry;
}

void ClassRegistry::Register(const std::string& progId, Factory factory) {
  std::lock_guard<std::mutex> lock(mutex_);
  factories_[progId] = std::move(factory);
}

void ClassRegistry::Unregister(const std::string& progId) {
  std::lock_guard<std::mutex> lock(mutex_);
  factories_.erase(progId);
}

bool ClassRegistry::IsRegistered(const std::string& progId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return factories_.count(progId) != 0;
}

DispatchPtr ClassRegistry::CreateObject(const std::string& progId) const {
  Factory factory;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = factories_.find(progId);
    if (it == factories_.end()) throw AutomationError::Com(hresult::kClassNotRegistered);
    factory = it->second;
  }
  // Outside the lock: starting a server may take a while and may register other classes.
  DispatchPtr object = factory();
  if (!object) throw AutomationError::Com(hresult::kServerExecFailure);
  return object;
}

}  // namespace platform::automation
