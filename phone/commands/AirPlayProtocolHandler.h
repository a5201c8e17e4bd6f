#pragma once

#include <functional>
#include <string>

#include "phone/commands/PhoneReplies.h"

class ZLJsonPacket;

// AirPlay for iOS phones (act 13) and the AirPlay notices to the phone. Reached through
// Singleton<AirPlayProtocolHandler>::Instance. Commands arrive on the packet worker; the senders
// are called from AirPlayController and the AirPlay library's threads. No state of its own.
class AirPlayProtocolHandler {
 public:
  // What the handler drives. Product() binds it to AirPlayController; a test may bind its own.
  struct Controller {
    std::function<void(int iosMajorVersion)> enableAirPlay;
    std::function<void()> disableAirPlay;
    std::function<bool()> isReady;

    static Controller Product();
  };

  AirPlayProtocolHandler();
  AirPlayProtocolHandler(Controller controller, PhoneReplies phone);

  void HandleJsonPacket(const ZLJsonPacket& packet);

  // cmd 20; the two record texts are JSON objects, embedded as such (an unreadable one as null).
  void SendAirPlayServiceInfo(unsigned port, const std::string& airplayName, const std::string& airplayTxt,
                              const std::string& airtunesName, const std::string& airtunesTxt);
  void SendAirPlayNotice21();
  void SendAirPlayNotice22();
  // cmd 23 with a JSON bool.
  void SendAirPlayStatus(bool status);
  // cmd 24 with status false.
  void MakeUrlPlaybackStatus();

 private:
  Controller controller_;
  PhoneReplies phone_;
};
