#pragma once

// The service's part in updates: its own update check at start-up and the hand-off of a prepared
// package when the user accepts it (byte commands 0x80 to 0x8F). The start-up check is not
// available yet: its calls are logged and do nothing.
class ServiceUpdate {
 public:
  // Start-up: would start the update-checking thread.
  static void UpdateChecking();
  // Shut-down: would release the update library.
  static void UpdateCheckEnd();
  // Command thread: runs the prepared package, ends the main program and ends the service. False,
  // with nothing ended, when there is no package that may run.
  static bool HandleStep();
};
