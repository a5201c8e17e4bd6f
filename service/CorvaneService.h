#pragma once

#include <string>

// The elevated service program: one instance per machine, its start-up steps in their fixed
// order, the receiving loop on the main thread until the stop command (or SIGTERM, SIGINT, SIGHUP,
// which end it the same way), then the shut-down steps in their order. Main thread.
class CorvaneService {
 public:
  static constexpr char kInstanceMutexName[] = "Global\\ZLService";

  // The whole life of the process: -1 when another instance runs (nothing else is done), else 0
  // after the shut-down.
  static int Run();

  // Removes the soft access point's DHCP state file below the program's folder; logs when one was
  // removed. Failures are ignored.
  static void DeleteDhcpStateFile();
};
