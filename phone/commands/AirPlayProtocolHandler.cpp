#include "phone/commands/AirPlayProtocolHandler.h"

#include <memory>

#include "core/notify/Singleton.h"
#include "media/AirPlayController.h"
#include "phone/packet/JsonMembers.h"
#include "phone/packet/ZLJsonPacket.h"
#include "platform/log/Log.h"

namespace {

constexpr int kAct = 13;

Json::Value Message(int cmd) {
  Json::Value value;
  value["act"] = kAct;
  value["cmd"] = cmd;
  return value;
}

Json::Value ParseObject(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
    CLOG(WARNING) << "AirPlay record text is not JSON: " << errors;
    return Json::Value();
  }
  return value;
}

}  // namespace

AirPlayProtocolHandler::Controller AirPlayProtocolHandler::Controller::Product() {
  Controller c;
  c.enableAirPlay = [](int version) { Singleton<AirPlayController>::Instance()->EnableAirPlay(version); };
  c.disableAirPlay = [] { Singleton<AirPlayController>::Instance()->DisableAirPlay(); };
  c.isReady = [] { return Singleton<AirPlayController>::Instance()->IsReady(); };
  return c;
}

AirPlayProtocolHandler::AirPlayProtocolHandler()
    : AirPlayProtocolHandler(Controller::Product(), PhoneReplies::Product()) {}

AirPlayProtocolHandler::AirPlayProtocolHandler(Controller controller, PhoneReplies phone)
    : controller_(std::move(controller)), phone_(std::move(phone)) {}

void AirPlayProtocolHandler::HandleJsonPacket(const ZLJsonPacket& packet) {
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
  Json::Value message = Message(20);
  message["port"] = port;
  message["airplay_name"] = airplayName;
  message["airplay_txt"] = ParseObject(airplayTxt);
  message["airtunes_name"] = airtunesName;
  message["airtunes_txt"] = ParseObject(airtunesTxt);
  phone_.AsyncSendToPhone(message);
}

void AirPlayProtocolHandler::SendAirPlayNotice21() { phone_.AsyncSendToPhone(Message(21)); }

void AirPlayProtocolHandler::SendAirPlayNotice22() { phone_.AsyncSendToPhone(Message(22)); }

void AirPlayProtocolHandler::SendAirPlayStatus(bool status) {
  Json::Value message = Message(23);
  message["status"] = status;
  phone_.AsyncSendToPhone(message);
}

void AirPlayProtocolHandler::MakeUrlPlaybackStatus() {
  Json::Value message = Message(24);
  message["status"] = false;
  phone_.AsyncSendToPhone(message);
}
