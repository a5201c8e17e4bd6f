#pragma once

#include <chrono>
#include <string>

#include "platform/process/Process.h"

// The main program's side of the elevated service program "CorvaneService", which runs beside it
// with administrator rights. Any thread.
class ElevatedService {
 public:
  static constexpr char kProgramName[] = "CorvaneService";

  // Whether the process is the service: its name, run by root or by this program's user. Another
  // local user could start a program of that name to be taken for it.
  static bool IsService(const platform::ProcessEntry& process);

  // True when the service runs, or was started: the installation's system service by a datagram on
  // its socket, else through the elevation command; logs "Start Service Fail" when it could not be
  // started. Does not wait for the service.
  static bool LaunchCorvaneService();

  // How long the exit notice waits for the service to end.
  static constexpr std::chrono::milliseconds kExitWait{2000};

  // The exit notice, the byte command 00 FF, in one datagram to the service's socket file
  // (`servicePath`, empty: the service's own) from the program's command socket; then waits up to
  // kExitWait for the service to end. Errors are not examined: the service may be gone already.
  static void SendExitNotice(const std::string& servicePath = std::string());
};
