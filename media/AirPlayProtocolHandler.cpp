#include "media/AirPlayProtocolHandler.h"

#include <memory>

#include "core/utils/JsonText.h"
#include "core/utils/PhoneMessage.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/json/JsonMembers.h"
#include "platform/log/Log.h"

namespace {

constexpr int kAirPlayAct = 13;

Json::Value ParseObject(const std::string& text) {
  Json::Value value;
  if (!ParseJsonText(text, value)) {
    CLOG(WARNING) << "AirPlay record text is not JSON";
  }
  return value;
}

}  // namespace

AirPlayProtocolHandler::AirPlayProtocolHandler(Controller controller, PhoneLink& phone)
    : controller_(std::move(controller)) {
  UsePhone(phone);
}

void AirPlayProtocolHandler::UseController(Controller controller) { controller_ = std::move(controller); }

PhoneFeature::Claims AirPlayProtocolHandler::Takes() const { return {{{13, {}}}, {}}; }

void AirPlayProtocolHandler::OnPhoneGone() {
  if (controller_.stopMirroring && controller_.stopAirPlay) {
    controller_.stopMirroring();
    controller_.stopAirPlay();
  }
  CLOG(INFO) << "StopAirPlay";
}

void AirPlayProtocolHandler::HandleJsonPacket(const ZLJsonPacket& packet) {
  if (!controller_.enableAirPlay || !controller_.disableAirPlay || !controller_.isReady) {
    CLOG(ERROR) << "no AirPlay controller was given; command dropped";
    return;
  }
  switch (packet.GetCmd()) {
    case 1: {
      int version = 0;
      MemberInt(packet.Value(), "ios_major_version", version);
      controller_.enableAirPlay(version);
      return;
    }
    case 2:
      controller_.disableAirPlay();
      return;
    case 3:
      SendAirPlayStatus(controller_.isReady());
      return;
    default:
      return;
  }
}

void AirPlayProtocolHandler::SendAirPlayServiceInfo(unsigned port, const std::string& airplayName,
                                                    const std::string& airplayTxt, const std::string& airtunesName,
                                                    const std::string& airtunesTxt) {
  Json::Value message = PhoneMessage::Make(kAirPlayAct, 20);
  message["port"] = port;
  message["airplay_name"] = airplayName;
  message["airplay_txt"] = ParseObject(airplayTxt);
  message["airtunes_name"] = airtunesName;
  message["airtunes_txt"] = ParseObject(airtunesTxt);
  Phone().AsyncSendToPhone(message);
}

void AirPlayProtocolHandler::SendAirPlayNotice21() { Phone().AsyncSendToPhone(PhoneMessage::Make(kAirPlayAct, 21)); }

void AirPlayProtocolHandler::SendAirPlayNotice22() { Phone().AsyncSendToPhone(PhoneMessage::Make(kAirPlayAct, 22)); }

void AirPlayProtocolHandler::SendAirPlayStatus(bool status) {
  Json::Value message = PhoneMessage::Make(kAirPlayAct, 23);
  message["status"] = status;
  Phone().AsyncSendToPhone(message);
}

void AirPlayProtocolHandler::MakeUrlPlaybackStatus() {
  Json::Value message = PhoneMessage::Make(kAirPlayAct, 24);
  message["status"] = false;
  Phone().AsyncSendToPhone(message);
}

