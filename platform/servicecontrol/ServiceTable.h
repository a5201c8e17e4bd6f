#pragma once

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

// The machine's services, kept in one file under the machine root
// ($CORVANE_SYSTEM_ROOT/services/services.ini): one section per service, named like the service
// (matched without regard to case, as the service control manager does), with the keys
// "StartType" (boot, system, auto, demand, disabled), "State" (stopped, start_pending,
// stop_pending, running, continue_pending, pause_pending, paused), "WaitHint" (milliseconds) and
// "CheckPoint". Writes are atomic and locked (IniFile). A section with a value that cannot be read
// fails the operation that needs it; nothing guesses. Any thread.
class ServiceTable {
 public:
  static std::string TableFile();
  // False when there is no such service.
  static bool Open(const std::string& serviceName, ServiceHandle& handle);
  static bool QueryStartType(const ServiceHandle& handle, ServiceStartType& startType);
  static bool QueryStatus(const ServiceHandle& handle, ServiceStatus& status);
  // Leaves every other setting as it was.
  static bool ChangeStartType(const ServiceHandle& handle, ServiceStartType startType);
  // A disabled service does not start, nor does one that is not stopped; a started one runs.
  static bool Start(const ServiceHandle& handle);
};

}  // namespace platform
