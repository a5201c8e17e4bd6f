#include "presenter/overlays/ZLSpotlightHandler.h"

#include <json/json.h>

#include "core/notify/Singleton.h"
#include "core/utils/JsonText.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/log/Log.h"
#include "presenter/overlays/SpotlightController.h"

ZLSpotlightHandler::ZLSpotlightHandler() : ZLSpotlightHandler(nullptr) {}

ZLSpotlightHandler::ZLSpotlightHandler(SpotlightController* spotlight) : spotlight_(spotlight) {}

SpotlightController* ZLSpotlightHandler::Spotlight() {
  return spotlight_ != nullptr ? spotlight_ : Singleton<SpotlightController>::Instance();
}

void ZLSpotlightHandler::Reply(int act, int cmd, bool async) {
  Json::Value notice;
  notice["act"] = act;
  notice["cmd"] = cmd;
  Ipv4Address peer;
  Ipv4Address local;
  {
    std::lock_guard<std::mutex> guard(addressLock_);
    peer = peerIp_;
    local = localIp_;
  }
  const std::string text = StyledJson(notice);
  const bool sent = async ? Phone().AsyncSendJson(peer, text, local) : Phone().SendJson(peer, text, local);
  CLOG(INFO) << "act " << act << " cmd " << cmd << (sent ? " sent" : " not sent");
}

void ZLSpotlightHandler::OnClosedOnPc() {
  if (act10Mode_) {
    Reply(10, 111, true);
  } else {
    Reply(8, 22, true);
  }
}

void ZLSpotlightHandler::ProcessJsonPacket(const ZLJsonPacket& packet) {
  {
    std::lock_guard<std::mutex> guard(addressLock_);
    peerIp_ = packet.GetPeerIp();
    localIp_ = packet.GetLocalIp();
  }
  const int act = packet.GetAct();
  const int cmd = packet.GetCmd();
  if (act == 8 && cmd == 1) {
    act10Mode_ = false;
    Spotlight()->OpenSpotlight([this] { OnClosedOnPc(); });
    Reply(8, 21, false);
  } else if (act == 8 && cmd == 2) {
    act10Mode_ = false;
    Spotlight()->CloseSpotlight();
    Reply(8, 22, false);
  } else if (act == 10 && cmd == 10) {
    act10Mode_ = true;
    Spotlight()->OpenSpotlight([this] { OnClosedOnPc(); });
  } else if (act == 10 && cmd == 11) {
    act10Mode_ = true;
    Spotlight()->CloseSpotlight();
  } else {
    CLOG(WARNING) << "act " << act << " cmd " << cmd << " ignored";
  }
}

PhoneFeature::Claims ZLSpotlightHandler::Takes() const { return {{{8, {}}, {10, {10, 11}}}, {}}; }

void ZLSpotlightHandler::OnJsonCommand(const ZLJsonPacket& packet) { ProcessJsonPacket(packet); }

void ZLSpotlightHandler::OnPhoneGone() {
  Spotlight()->CloseSpotlight();
  CLOG(INFO) << "CloseSpotlight";
}
