#pragma once

// What the service adds to a crash report. Called by the crash-report library once the process
// has crashed, on the library's reporter thread.
class ServiceCrashReport {
 public:
  // First call: stops a soft access point that a command started (it must not outlive the
  // service), then returns the newest information log's tail without passwords, or the program
  // name when there is none. Later calls: the program name. Empty when reading failed. The text
  // stays valid until the process ends.
  static const wchar_t* CrashCallback();
};
