#pragma once

#include <string>

// The launcher's one command per run: log-on tasks on and off, and the elevated starts of the
// newest installed programs. Main thread.
class CorvaneLauncher {
 public:
  // Where the package puts its systemd units, and the elevated service's socket unit among them.
  static constexpr char kPackageUnitFolder[] = "/lib/systemd/system";
  static constexpr char kServiceSocketUnit[] = "CorvaneService.socket";

  // Carries out `commandLine` (the whole argument text, compared exactly). False when "register"
  // could not make its log-on tasks: AutoStart is then left as it was, for the caller to say so.
  // Where the installation runs the elevated service as a system service, started at the main
  // program's first datagram, "register" makes no log-on task for it.
  static bool Run(const std::string& commandLine);
  // True when the package's unit of the elevated service's socket is installed (in the package's
  // unit folder or in the administrator's).
  static bool ServiceIsASystemService();
  // The registration task that starts the newest main program as the desktop user, or the elevated
  // start when it cannot be made.
  static void RegisterLuaTask();
};
