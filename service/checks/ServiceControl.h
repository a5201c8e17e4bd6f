#pragma once

#include <string>

#include "platform/servicecontrol/ServiceTable.h"

// Keeps a system service the service relies on enabled and running. Main thread.
class ServiceControl {
 public:
  // IsServiceDisabled's answer when the service or its configuration cannot be read.
  static constexpr int kUnknown = 255;

  // Enables a disabled service (automatic start) and starts a stopped one. True when it runs or
  // starts already; false when it is missing or cannot be changed or started.
  static bool EnsureServiceRunning(const std::string& serviceName);
  // 1 disabled, 0 not disabled, kUnknown when it cannot be read.
  static int IsServiceDisabled(const std::string& serviceName);
  // Wait while the service's start (stop) is pending and makes progress within its wait hint;
  // true when it ended running (stopped).
  static bool WaitWhileStartPending(const platform::ServiceHandle& service);
  static bool WaitWhileStopPending(const platform::ServiceHandle& service);
};
