#pragma once

#include <sys/types.h>

#include <string>

#include "platform/servicecontrol/ServiceTable.h"

namespace platform {

// The machine's services as systemd units: service "X" is the unit "X.service", asked and changed
// through systemctl (SystemTool). A service made by Create is a unit file of ours in UnitFolder()
// that runs its program as root, restarts it when it fails, and starts it at boot when its start
// type is automatic. The start types read as systemd has them: enabled is automatic, masked is
// disabled, anything else (disabled, static...) starts on demand. Names outside systemd's unit
// name letters are no unit. Any thread.
class SystemdUnits : public ServiceKeeper {
 public:
  // $CORVANE_SYSTEMD_UNIT_FOLDER, default /etc/systemd/system (the administrator's units).
  static std::string UnitFolder();
  // The unit file Create writes. Hardened as far as an update service tolerates, which installs the
  // packages it downloads through the package manager: they write anywhere in the system (/usr
  // too) and may bring set-id programs along, so the file system stays writable; /tmp is its own,
  // and neither the service nor its children gain privileges. Empty for a program path that a unit
  // cannot name.
  static std::string UnitText(const std::string& description, const std::string& imagePath);

  // False when systemd knows no such unit.
  bool Open(const std::string& serviceName, ServiceHandle& handle) const override;
  bool QueryStartType(const ServiceHandle& handle, ServiceStartType& startType) const override;
  // Pending states as systemd reports them; no wait hint or check point.
  bool QueryStatus(const ServiceHandle& handle, ServiceStatus& status) const override;
  bool ChangeStartType(const ServiceHandle& handle, ServiceStartType startType) const override;
  // Writes the unit file and has systemd read it, enabled when `startType` is automatic. False when
  // systemd knows the unit already, the name is no unit name or the program path cannot be named;
  // a unit that systemd did not take is removed again.
  bool Create(const std::string& serviceName, const std::string& displayName, const std::string& imagePath,
              ServiceStartType startType, ServiceHandle& handle) const override;
  // Only for a unit Create made.
  bool ChangeDescription(const ServiceHandle& handle, const std::string& description) const override;
  bool Start(const ServiceHandle& handle) const override;
  // systemd follows its units' processes itself: nothing to record.
  bool ReportStatus(const ServiceHandle& handle, ServiceState state, pid_t pid) const override;
  bool QueryPid(const ServiceHandle& handle, pid_t& pid) const override;
};

}  // namespace platform
