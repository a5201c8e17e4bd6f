#include "service/checks/ServiceControl.h"

#include "platform/log/Log.h"

bool ServiceControl::EnsureServiceRunning(const std::string& serviceName) {
  CLOG(INFO) << "not available: " << serviceName;
  return false;
}
