#include "phone/features/commands/AndroidMirrorProtocolHandler.h"

#include "core/notify/Singleton.h"
#include "core/utils/JsonText.h"
#include "core/utils/PhoneMessage.h"
#include "media/ZLVideoDisplay.h"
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
  ZLVideoDisplay* display = Singleton<ZLVideoDisplay>::Instance();
  if (!display->Start()) {
    CLOG(ERROR) << "video display did not start";
    manager->StopVideoStreamServer();
    running_ = false;
    return;
  }
  display->SetCloseCallback([this] { OnDisplayClosed(); });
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

void AndroidMirrorProtocolHandler::Stop() {
  if (!running_) {
    return;
  }
  ZLNetworkManager::GetInstance()->StopVideoStreamServer();
  Singleton<ZLVideoDisplay>::Instance()->quit();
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
