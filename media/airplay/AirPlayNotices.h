#pragma once

#include <functional>
#include <string>

// What the AirPlay receiver tells the phone and asks of the phone link. Start-up binds it to the
// phone's AirPlay handler; unbound, nothing is sent and no phone counts as connected.
struct AirPlayNotices {
  std::function<bool()> isClientConnected;
  std::function<void(unsigned port, const std::string& airplayName, const std::string& airplayTxt,
                     const std::string& airtunesName, const std::string& airtunesTxt)>
      serviceInfo;
  std::function<void()> notice21;
  std::function<void()> notice22;
  std::function<void(bool)> status;
  std::function<void()> urlPlaybackStatus;
};
