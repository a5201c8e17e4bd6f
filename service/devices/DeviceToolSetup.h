#pragma once

// Points the device tool at its program beside the service and at the device table the global
// configuration names as "DeviceTable" (an absolute path; tests use it for a simulated table);
// "DeviceToolRunLimit" (milliseconds, at most the usual 10 s) shortens a tool run for tests.
// Main thread, at start-up.
class DeviceToolSetup {
 public:
  static void Apply();
};
