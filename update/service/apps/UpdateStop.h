#pragma once

#include <chrono>

// The update service's stop request: update cycles look at it between their steps and download
// attempts, and a running transfer ends at its next progress report, so the program stops within
// seconds. Any thread.
class UpdateStop {
 public:
  static void Request();
  // Lets cycles run again (a new start of the service, and tests).
  static void Clear();
  static bool IsRequested();
  // Waits up to `pause`; true when a stop was requested meanwhile or before.
  static bool WaitFor(std::chrono::milliseconds pause);
};
