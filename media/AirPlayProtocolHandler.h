#pragma once

#include <functional>
#include <string>

#include "phone/link/dispatch/PhoneFeature.h"

class PhoneLink;
class ZLJsonPacket;

// AirPlay for iOS phones (act 13) and the AirPlay notices to the phone. Reached through
// Singleton<AirPlayProtocolHandler>::Instance. Commands arrive on the packet worker; the senders
// are called from AirPlayController and the AirPlay library's threads. No state of its own.
class AirPlayProtocolHandler : public PhoneFeature {
 public:
  // What the handler drives. Start-up binds it to AirPlayController; a test may bind its own.
  struct Controller {
    std::function<void(int iosMajorVersion)> enableAirPlay;
    std::function<void()> disableAirPlay;
    std::function<bool()> isReady;
    std::function<void()> stopMirroring;
    std::function<void()> stopAirPlay;
  };

  AirPlayProtocolHandler() = default;
  AirPlayProtocolHandler(Controller controller, PhoneLink& phone);

  // Before the link starts; without it the commands are dropped.
  void UseController(Controller controller);

  const char* Name() const override { return "AirPlay"; }
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override { HandleJsonPacket(packet); }
  // Ends mirroring and every AirPlay activity.
  void OnPhoneGone() override;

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
};
