#pragma once

#include <string>

#include "platform/servicecontrol/ServiceKeeper.h"

namespace platform {

// The machine's services, kept in one file under the machine root
// ($CORVANE_SYSTEM_ROOT/services/services.ini): one section per service, named like the service
// (matched without regard to case, as the service control manager does), with the keys
// "StartType" (boot, system, auto, demand, disabled), "State" (stopped, start_pending,
// stop_pending, running, continue_pending, pause_pending, paused), "WaitHint" (milliseconds) and
// "CheckPoint". A service made by Create also has "DisplayName", "Description", "ImagePath" (the
// absolute path of its program, run without arguments) and, once started, "Pid". Writes are atomic
// and locked (IniFile). A section with a value that cannot be read fails the operation that needs
// it; nothing guesses. Any thread.
class ServiceTable : public ServiceKeeper {
 public:
  static std::string TableFile();
  bool Open(const std::string& serviceName, ServiceHandle& handle) const override;
  bool QueryStartType(const ServiceHandle& handle, ServiceStartType& startType) const override;
  bool QueryStatus(const ServiceHandle& handle, ServiceStatus& status) const override;
  bool ChangeStartType(const ServiceHandle& handle, ServiceStartType startType) const override;
  // Registers a service, stopped. False when a service of that name (in any case) exists, or
  // `imagePath` is not absolute.
  bool Create(const std::string& serviceName, const std::string& displayName, const std::string& imagePath,
              ServiceStartType startType, ServiceHandle& handle) const override;
  bool ChangeDescription(const ServiceHandle& handle, const std::string& description) const override;
  // A disabled service does not start, nor does one that is not stopped. A service with a program
  // has it spawned in a process group of its own, not awaited, and its pid recorded; then it runs.
  bool Start(const ServiceHandle& handle) const override;
  bool ReportStatus(const ServiceHandle& handle, ServiceState state, pid_t pid) const override;
  bool QueryPid(const ServiceHandle& handle, pid_t& pid) const override;
};

}  // namespace platform
