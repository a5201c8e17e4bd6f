#include "phone/features/netmgr/AndroidMirrorProtocolHandler.h"

#include "core/utils/JsonText.h"
#include "core/utils/PhoneMessage.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/log/Log.h"

namespace {

constexpr int kAndroidMirrorAct = 14;

std::string MirrorMessage(int cmd) { return StyledJson(PhoneMessage::Make(kAndroidMirrorAct, cmd)); }

}  // namespace

AndroidMirrorProtocolHandler::AndroidMirrorProtocolHandler()
    : streamPort_(ZLNetworkManager::kVideoStreamPort) {}

AndroidMirrorProtocolHandler::AndroidMirrorProtocolHandler(PhoneLink& phone, uint16_t streamPort)
    : streamPort_(streamPort) {
  UsePhone(phone);
}

void AndroidMirrorProtocolHandler::UseDisplay(Display display) { display_ = std::move(display); }

PhoneFeature::Claims AndroidMirrorProtocolHandler::Takes() const { return {{{14, {}}}, {}}; }

void AndroidMirrorProtocolHandler::OnPhoneGone() {
  Stop();
  CLOG(INFO) << "StopAndroidMirror";
}

void AndroidMirrorProtocolHandler::HandleJsonPacket(const ZLJsonPacket& packet) {
  {
    std::lock_guard<std::mutex> lock(senderMutex_);
    peerIp_ = packet.GetPeerIp();
    localIp_ = packet.GetLocalIp();
  }
  switch (packet.GetCmd()) {
    case 1:
      Start();
      return;
    case 2:
      Stop();
      return;
    default:
      return;
  }
}

void AndroidMirrorProtocolHandler::Start() {
  if (running_.exchange(true)) {
    return;
  }
  ZLNetworkManager* manager = ZLNetworkManager::GetInstance();
  if (manager->StartVideoStreamServer(streamPort_) != 0) {
    // The phone would stream into a closed port: tell it nothing, as for a display that fails.
    running_ = false;
    return;
  }
  if (!StartDisplay()) {
    manager->StopVideoStreamServer();
    running_ = false;
    return;
  }
  display_.setCloseCallback([this] { OnDisplayClosed(); });
  Ipv4Address peer;
  Ipv4Address local;
  {
    std::lock_guard<std::mutex> lock(senderMutex_);
    peer = peerIp_;
    local = localIp_;
  }
  CLOG(INFO) << "Android mirror started";
  Phone().SendJson(peer, MirrorMessage(101), local);
}

bool AndroidMirrorProtocolHandler::StartDisplay() {
  if (!display_.start || !display_.setCloseCallback || !display_.quit) {
    CLOG(ERROR) << "no video display was given";
    return false;
  }
  if (!display_.start()) {
    CLOG(ERROR) << "video display did not start";
    return false;
  }
  return true;
}

void AndroidMirrorProtocolHandler::Stop() {
  if (!running_) {
    return;
  }
  ZLNetworkManager::GetInstance()->StopVideoStreamServer();
  display_.quit();
  running_ = false;
  CLOG(INFO) << "Android mirror stopped";
}

void AndroidMirrorProtocolHandler::OnDisplayClosed() {
  Ipv4Address peer;
  Ipv4Address local;
  {
    std::lock_guard<std::mutex> lock(senderMutex_);
    peer = peerIp_;
    local = localIp_;
  }
  Phone().AsyncSendJson(peer, MirrorMessage(102), local);
}
