#pragma once

#include <string>

// System services the service relies on. Not available yet. Main thread.
class ServiceControl {
 public:
  // False: nothing is started.
  static bool EnsureServiceRunning(const std::string& serviceName);
};
