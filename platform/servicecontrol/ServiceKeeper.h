#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace platform {

// How a service starts, as the service control manager records it.
enum class ServiceStartType { Boot, System, Automatic, Manual, Disabled };

// The states a service passes through.
enum class ServiceState { Stopped, StartPending, StopPending, Running, ContinuePending, PausePending, Paused };

struct ServiceStatus {
  ServiceState state = ServiceState::Stopped;
  uint32_t waitHintMs = 0;  // how long the pending state is expected to last
  uint32_t checkPoint = 0;  // grows while a pending state makes progress
};

// An opened service: its name as the table spells it.
struct ServiceHandle {
  std::string name;
};

// What keeps the machine's services, asked and changed through one set of calls: the service table
// (ServiceTable) or systemd's units (SystemdUnits); Services picks the machine's. Any thread.
class ServiceKeeper {
 public:
  virtual ~ServiceKeeper() = default;

  // False when there is no such service.
  virtual bool Open(const std::string& serviceName, ServiceHandle& handle) const = 0;
  virtual bool QueryStartType(const ServiceHandle& handle, ServiceStartType& startType) const = 0;
  virtual bool QueryStatus(const ServiceHandle& handle, ServiceStatus& status) const = 0;
  // Leaves every other setting as it was.
  virtual bool ChangeStartType(const ServiceHandle& handle, ServiceStartType startType) const = 0;
  // Registers a service, stopped unless its keeper starts an automatic one at once. False when a
  // service of that name exists.
  virtual bool Create(const std::string& serviceName, const std::string& displayName, const std::string& imagePath,
                      ServiceStartType startType, ServiceHandle& handle) const = 0;
  virtual bool ChangeDescription(const ServiceHandle& handle, const std::string& description) const = 0;
  virtual bool Start(const ServiceHandle& handle) const = 0;
  // What a service's own program reports of itself: its state, and its pid (0 clears it).
  virtual bool ReportStatus(const ServiceHandle& handle, ServiceState state, pid_t pid) const = 0;
  virtual bool QueryPid(const ServiceHandle& handle, pid_t& pid) const = 0;
};

}  // namespace platform
