#pragma once

#include <string>

// The launcher's one command per run: log-on tasks on and off, and the elevated starts of the
// newest installed programs. Main thread.
class CorvaneLauncher {
 public:
  // Carries out `commandLine` (the whole argument text, compared exactly). False when "register"
  // could not make both log-on tasks: AutoStart is then left as it was, for the caller to say so.
  static bool Run(const std::string& commandLine);
  // The registration task that starts the newest main program as the desktop user, or the elevated
  // start when it cannot be made.
  static void RegisterLuaTask();
};
