#pragma once

// The service's part in updates: its own update check at start-up and the hand-off of a prepared
// package when the user accepts it (byte commands 0x80 to 0x8F). Not available yet: each call is
// logged and does nothing.
class ServiceUpdate {
 public:
  // Start-up: would start the update-checking thread.
  static void UpdateChecking();
  // Shut-down: would release the update library.
  static void UpdateCheckEnd();
  // Command thread: would run the prepared package and end the service. False: no package.
  static bool HandleStep();
};
