#pragma once

#include <chrono>

// The service's part in updates: one update check at start-up on a thread of its own, and the
// hand-off of a prepared package when the user accepts it (byte commands 0x80 to 0x8F).
// UpdateChecking and UpdateCheckEnd run on the main thread, HandleStep on the command thread.
class ServiceUpdate {
 public:
  // How long the shut-down waits for the update-checking thread before it leaves the update
  // library's handles to it.
  static constexpr std::chrono::seconds kJoinLimit{5};
  // How long it waits for an installation of a package the teacher accepted: the package manager's
  // own bound, and a minute more.
  static constexpr std::chrono::seconds kInstallLimit{31 * 60};

  // Start-up: sets the update manager up with the service's texts and, when the update library
  // can be used, starts the update-checking thread running Update.
  static void UpdateChecking();
  // The update-checking thread: one pass of the update manager, which may offer a downloaded
  // package to the user or ask the update service for one.
  static void Update();
  // Shut-down: waits for an installation under way (kInstallLimit at most), cancels what the thread
  // waits for, joins it within kJoinLimit, then releases the update library. A thread that does not end in time keeps the handles: they are never freed
  // while it may still use them.
  static void UpdateCheckEnd();
  // Command thread: runs the prepared package, ends the main program and ends the service. False,
  // with nothing ended, when there is no package that may run.
  static bool HandleStep();
};
