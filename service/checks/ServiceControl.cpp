#include "service/checks/ServiceControl.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/log/Log.h"
#include "platform/servicecontrol/Services.h"

using platform::ServiceHandle;
using platform::ServiceStartType;
using platform::ServiceState;
using platform::ServiceStatus;
using platform::Services;

namespace {

constexpr uint32_t kMinPollMs = 1000;
constexpr uint32_t kMaxPollMs = 10000;

// Polls while the service is in `pending` and its check point keeps growing within the wait hint;
// whether it ended in `target`.
bool WaitWhilePending(const ServiceHandle& service, ServiceState pending, ServiceState target) {
  ServiceStatus status;
  if (!Services::Keeper().QueryStatus(service, status)) {
    return false;
  }
  auto noted = std::chrono::steady_clock::now();
  uint32_t checkPoint = status.checkPoint;
  while (status.state == pending) {
    const uint32_t pollMs = std::clamp(status.waitHintMs / 10, kMinPollMs, kMaxPollMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    if (!Services::Keeper().QueryStatus(service, status)) {
      return status.state == target;
    }
    if (status.checkPoint > checkPoint) {
      checkPoint = status.checkPoint;
      noted = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - noted > std::chrono::milliseconds(status.waitHintMs)) {
      return status.state == target;
    }
  }
  return status.state == target;
}

}  // namespace

bool ServiceControl::EnsureServiceRunning(const std::string& serviceName) {
  ServiceHandle service;
  if (!Services::Keeper().Open(serviceName, service)) {
    CLOG(INFO) << "no service " << serviceName << " on this machine: nothing to start";
    return false;
  }
  if (IsServiceDisabled(serviceName) != 0 &&
      !Services::Keeper().ChangeStartType(service, ServiceStartType::Automatic)) {
    CLOG(WARNING) << "cannot enable " << serviceName;
    return false;
  }
  ServiceStatus status;
  if (!Services::Keeper().QueryStatus(service, status) ||
      (status.state != ServiceState::Stopped && status.state != ServiceState::StopPending)) {
    return true;
  }
  WaitWhileStopPending(service);
  if (!Services::Keeper().Start(service)) {
    CLOG(WARNING) << "cannot start " << serviceName;
    return false;
  }
  return WaitWhileStartPending(service);
}

int ServiceControl::IsServiceDisabled(const std::string& serviceName) {
  ServiceHandle service;
  ServiceStartType startType;
  if (!Services::Keeper().Open(serviceName, service) || !Services::Keeper().QueryStartType(service, startType)) {
    return kUnknown;
  }
  return startType == ServiceStartType::Disabled ? 1 : 0;
}

bool ServiceControl::WaitWhileStartPending(const ServiceHandle& service) {
  return WaitWhilePending(service, ServiceState::StartPending, ServiceState::Running);
}

bool ServiceControl::WaitWhileStopPending(const ServiceHandle& service) {
  return WaitWhilePending(service, ServiceState::StopPending, ServiceState::Stopped);
}
