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

// The machine's services, kept in one file under the machine root
// ($CORVANE_SYSTEM_ROOT/services/services.ini): one section per service, named like the service
// (matched without regard to case, as the service control manager does), with the keys
// "StartType" (boot, system, auto, demand, disabled), "State" (stopped, start_pending,
// stop_pending, running, continue_pending, pause_pending, paused), "WaitHint" (milliseconds) and
// "CheckPoint". A service made by Create also has "DisplayName", "Description", "ImagePath" (the
// absolute path of its program, run without arguments) and, once started, "Pid". Writes are atomic
// and locked (IniFile). A section with a value that cannot be read fails the operation that needs
// it; nothing guesses. Any thread.
class ServiceTable {
 public:
  static std::string TableFile();
  // False when there is no such service.
  static bool Open(const std::string& serviceName, ServiceHandle& handle);
  static bool QueryStartType(const ServiceHandle& handle, ServiceStartType& startType);
  static bool QueryStatus(const ServiceHandle& handle, ServiceStatus& status);
  // Leaves every other setting as it was.
  static bool ChangeStartType(const ServiceHandle& handle, ServiceStartType startType);
  // Registers a service, stopped. False when a service of that name (in any case) exists, or
  // `imagePath` is not absolute.
  static bool Create(const std::string& serviceName, const std::string& displayName, const std::string& imagePath,
                     ServiceStartType startType, ServiceHandle& handle);
  static bool ChangeDescription(const ServiceHandle& handle, const std::string& description);
  // A disabled service does not start, nor does one that is not stopped. A service with a program
  // has it spawned in a process group of its own, not awaited, and its pid recorded; then it runs.
  static bool Start(const ServiceHandle& handle);
  // What a service's own program reports of itself: its state, and its pid (0 clears it).
  static bool ReportStatus(const ServiceHandle& handle, ServiceState state, pid_t pid);
  static bool QueryPid(const ServiceHandle& handle, pid_t& pid);
};

}  // namespace platform
