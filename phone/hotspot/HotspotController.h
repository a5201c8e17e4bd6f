#pragma once

#include <string>

// The Wi-Fi hotspot of the PC. Not built yet: every operation logs "not available".
// Reached through Singleton<HotspotController>::Instance; any thread.
class HotspotController {
 public:
  enum HotspotStatus { kOpened = 0, kClosed = 1, kOpening = 2, kClosing = 3 };

  bool Init();
  std::string GetSsid();
  std::string GetPassword();
  int GetHotspotState();
  void OpenHotspot(bool reportFailure);
  void CloseHotspot();
};
