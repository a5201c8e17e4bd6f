#pragma once

#include <sys/types.h>

#include <string>

#include "platform/servicecontrol/ServiceTable.h"

namespace platform {

// The machine's services, the same calls and answers whichever keeps them: systemd's units
// (SystemdUnits) where systemd is the init system, else the service table (ServiceTable), as in
// containers. A machine root of its own ($CORVANE_SYSTEM_ROOT set, as every test sets it) keeps the
// table, since the units belong to the real machine; $CORVANE_INIT_SYSTEM ("systemd" or "table")
// decides over both. Any thread.
class Services {
 public:
  static bool SystemdRuns();

  static bool Open(const std::string& serviceName, ServiceHandle& handle);
  static bool QueryStartType(const ServiceHandle& handle, ServiceStartType& startType);
  static bool QueryStatus(const ServiceHandle& handle, ServiceStatus& status);
  static bool ChangeStartType(const ServiceHandle& handle, ServiceStartType startType);
  static bool Create(const std::string& serviceName, const std::string& displayName, const std::string& imagePath,
                     ServiceStartType startType, ServiceHandle& handle);
  static bool ChangeDescription(const ServiceHandle& handle, const std::string& description);
  static bool Start(const ServiceHandle& handle);
  static bool ReportStatus(const ServiceHandle& handle, ServiceState state, pid_t pid);
  static bool QueryPid(const ServiceHandle& handle, pid_t& pid);
};

}  // namespace platform
