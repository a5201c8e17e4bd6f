#pragma once

#include <atomic>
#include <string>

// The service's side of the soft access point: set-up and clean-up of the library, and the
// "hotspot-started" mark that decides whether a stop is reported to the main window. The mark is
// shared by the command thread, the library's stop callback and the crash callback.
class WiFiControl {
 public:
  // Start-up: DHCP server on, connection sharing off, the library set up with the service's log
  // folder, OnWiFiStopped as its stop callback. No result is looked at.
  static void InitWiFi(const std::string& logFolder);
  // Shut-down: stops the soft access point in any case, then cleans the library up.
  static void UnInitWiFi();
  // Ends the programs that would compete for the wireless adapter, by their exact executable name;
  // one that cannot be ended is logged and the scan goes on.
  static void KillCompetingHotspotPrograms();
  // A soft access point stopped: when a command had started it, message 2029 goes to the desktop
  // user's main window. The mark is cleared either way.
  static void OnWiFiStopped();

  static void SetHotspotStarted();
  // Clears the mark; true when it was set.
  static bool TakeHotspotStarted();

 private:
  static std::atomic<bool> hotspotStarted_;
};
