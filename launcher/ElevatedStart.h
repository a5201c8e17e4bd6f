#pragma once

#include <string>

// Starts the newest installed programs at the highest run level, through the "runas" verb.
// Stateless; any thread.
class ElevatedStart {
 public:
  // 0 once the program runs, -1 when it did not start (no such program, elevation refused).
  static int RunElevated(const std::string& path);
  static int StartMainProgramElevated();
  static int StartServiceProgramElevated();
};
