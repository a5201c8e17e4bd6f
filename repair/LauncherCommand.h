#pragma once

#include <string>

// Runs the installation's launcher elevated (root runs it directly) and waits for it. Stateless;
// main thread.
class LauncherCommand {
 public:
  // "register" or "unregister" through the "runas" verb; waits at most 120 s, an elevation prompt
  // included. True when the launcher ended within that time with exit code 0.
  static bool RunLauncherCommand(const std::string& installRoot, bool registerTasks);
};
