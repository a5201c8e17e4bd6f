#include "phone/link/client/ClientProtocolHandler.h"

#include <json/json.h>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/CommonUtils.h"
#include "platform/json/JsonMembers.h"
#include "core/utils/JsonText.h"
#include "core/utils/PhoneMessage.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/client/LoginPassword.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "phone/link/server/ClientTcpCommandServer.h"
#include "phone/link/server/ClientUdpCommandServer.h"
#include "platform/desktop/Desktop.h"
#include "platform/log/Log.h"

namespace {

constexpr int kClientAct = 1;

std::string PcGuid() { return Singleton<ApplicationSetting>::Instance()->GetGuid(); }

std::string PcVersion() { return CommonUtils::WideToUtf8(CommonUtils::GetAppProductVersion(false)); }

std::string PcName() { return CommonUtils::WideToUtf8(Singleton<ApplicationSetting>::Instance()->GetDeviceName()); }

// The phone's "platform" as the PC records it.
int PlatformCode(const Json::Value& value) {
  const Json::Value& member = value["platform"];
  if (!member.isInt()) {
    return 0;
  }
  switch (member.asInt()) {
    case 0:
      return 5;
    case 1:
      return 3;
    case 2:
      return 2;
    case 3:
      return 4;
    default:
      return 0;
  }
}

NetworkController* Network() { return Singleton<NetworkController>::Instance(); }
ClientController* Client() { return Singleton<ClientController>::Instance(); }

}  // namespace

PhoneFeature::Claims ClientProtocolHandler::Takes() const { return {{{kClientAct, {}}}, {{0x00, 0x0F}}}; }

void ClientProtocolHandler::SetCloseButtonSwitch(CloseButtonSwitch closeButton) {
  std::lock_guard<std::mutex> lock(closeButtonMutex_);
  closeButton_ = std::move(closeButton);
}

void ClientProtocolHandler::HandleJsonPacket(const ZLJsonPacket& packet) {
  if (packet.GetAct() != kClientAct) {
    return;
  }
  switch (packet.GetCmd()) {
    case 0:
      AnswerDiscovery(packet);
      break;
    case 1:
      if (!DropsDatagram(packet)) Login(packet);
      break;
    case 3:
      if (!DropsDatagram(packet)) Logout(packet);
      break;
    case 4:
      AnswerInformation(packet);
      break;
    case 5:
      AnswerLockState();
      break;
    case 6:
      if (!DropsDatagram(packet)) SetHeartbeatTime(packet);
      break;
    default:
      break;
  }
}

bool ClientProtocolHandler::DropsDatagram(const ZLJsonPacket& packet) {
  if (!packet.IsDatagram()) {
    return false;
  }
  // The phone sends these over TCP; a datagram with its address on it may come from anyone.
  uint64_t skipped = 0;
  if (datagramLog_.Admit(skipped)) {
    CLOG(WARNING) << "session command " << packet.GetCmd() << " in a datagram from " << packet.GetPeerIp()
                  << " dropped: it is taken over TCP only (" << skipped << " such lines left out before)";
  }
  return true;
}

bool ClientProtocolHandler::IsOnLoginConnection(const ZLJsonPacket& packet) {
  return !packet.IsDatagram() && packet.GetPeerIp() == Client()->GetClientIp() && IsLoginConnection(packet.Connection());
}

bool ClientProtocolHandler::IsLoginConnection(uint64_t connection) {
  ClientController* client = Client();
  if (connection == CommandPacket::kDatagram || !client->IsClientConnected()) {
    return false;
  }
  const std::string session = client->GetSessionId();
  std::lock_guard<std::mutex> lock(loginMutex_);
  return connection == loginConnection_ && !session.empty() && session == loginSession_;
}

void ClientProtocolHandler::HandleBytePacket(const CommandPacket& packet) {
  if (packet.Length() >= 1 && packet.Payload()[0] == 0x00) {
    Client()->UpdateLastBeat();
  }
}

void ClientProtocolHandler::AnswerDiscovery(const ZLJsonPacket& packet) {
  Json::Value answer = PhoneMessage::Make(kClientAct, 20);
  answer["uid"] = PcGuid();
  answer["name"] = PcName();
  answer["ver"] = PcVersion();
  answer["need_password"] = Singleton<ApplicationSetting>::Instance()->GetPassword().empty() ? 0 : 1;
  Network()->SendUdpJsonCommand(packet.GetPeerIp(), ClientUdpCommandServer::kPort, StyledJson(answer),
                                packet.GetLocalIp());
}

void ClientProtocolHandler::AnswerLogin(const ZLJsonPacket& packet, const char* result, const std::string& session) {
  const platform::desktop::ScreenSize screen = platform::desktop::Desktop::PrimaryScreenSize();
  Json::Value answer = PhoneMessage::Make(kClientAct, 22);
  answer["uid"] = PcGuid();
  answer["ver"] = PcVersion();
  answer["width"] = screen.width;
  answer["height"] = screen.height;
  answer["result"] = result;
  if (!session.empty()) {
    answer["session"] = session;
  }
  Network()->SendTcpJsonCommand(packet.GetPeerIp(), ClientTcpCommandServer::kPort, StyledJson(answer),
                                packet.GetLocalIp());
}

void ClientProtocolHandler::Login(const ZLJsonPacket& packet) {
  const Json::Value& value = packet.Value();
  const std::string uid = MemberText(value, "uid");
  const std::string version = MemberText(value, "ver");
  const std::string name = MemberText(value, "name");
  const Ipv4Address peer = packet.GetPeerIp();
  const Ipv4Address local = packet.GetLocalIp();
  const int platform = PlatformCode(value);
  Singleton<UserAnalyticsManager>::Instance()->SendCollectionUserActivity();

  const std::wstring password = Singleton<ApplicationSetting>::Instance()->GetPassword();
  if (!password.empty()) {
    // A paused address gets the wrong-password answer unchecked, so guessing on learns nothing.
    if (!throttle_.MayCheck(peer)) {
      AnswerLogin(packet, "0", std::string());
      return;
    }
    if (!PasswordMatches(password, MemberText(value, "password"))) {
      CLOG(INFO) << "login of " << uid << " from " << peer << " refused: wrong password";
      const std::chrono::milliseconds pause = throttle_.RecordFailure(peer);
      if (pause.count() > 0) {
        CLOG(WARNING) << "too many wrong passwords from " << peer << ": its logins are refused unchecked for "
                      << pause.count() << " ms";
      }
      AnswerLogin(packet, "0", std::string());
      return;
    }
    throttle_.RecordSuccess(peer);
  }
  if (uid.empty() || peer.IsUnspecified()) {
    // The controller would not keep such a phone, so it must not be told it is logged in.
    CLOG(WARNING) << "login without a phone id or address refused";
    AnswerLogin(packet, "0", std::string());
    return;
  }
  ClientController* client = Client();
  if (client->IsClientConnected() && client->GetClientGuid() == uid) {
    if (client->IsRejectDuplicateLogin()) {
      CLOG(INFO) << "second login of " << uid << " refused";
      AnswerLogin(packet, "2", std::string());
      return;
    }
    Json::Value notice = PhoneMessage::Make(kClientAct, 23);
    notice["uid"] = PcGuid();
    notice["code"] = kNoticeReplaced;
    Network()->SendTcpJsonCommand(client->GetClientIp(), ClientTcpCommandServer::kPort, StyledJson(notice),
                                  client->GetLocalIp());
  }
  if (client->IsClientConnected()) {
    client->ClientDisConnect(false);
  }
  const std::string session = client->NewSessionId();
  AnswerLogin(packet, "1", session);
  if (client->ClientConnect(platform, uid, peer, local, CommonUtils::Utf8ToWide(name), version)) {
    std::lock_guard<std::mutex> lock(loginMutex_);
    loginConnection_ = packet.Connection();
    loginSession_ = session;
  }
}

void ClientProtocolHandler::Logout(const ZLJsonPacket& packet) {
  ClientController* client = Client();
  // Only the phone itself may end its session: a logout passes the sender check from anyone.
  if (client->IsClientConnected() && MemberText(packet.Value(), "uid") == client->GetClientGuid() &&
      packet.GetPeerIp() == client->GetClientIp()) {
    client->ClientDisConnect(true);
  }
}

void ClientProtocolHandler::AnswerInformation(const ZLJsonPacket& packet) {
  ApplicationSetting* settings = Singleton<ApplicationSetting>::Instance();
  const std::wstring password = settings->GetPassword();
  Json::Value answer = PhoneMessage::Make(kClientAct, 24);
  answer["uid"] = PcGuid();
  answer["qrcodeid"] = settings->GetGuidSuffix();
  answer["name"] = PcName();
  answer["ver"] = PcVersion();
  answer["need_password"] = password.empty() ? 0 : 1;
  // Only the logged-in phone may learn the password: with it anyone could log in and replace that
  // phone. The phone's address is not enough (a phone that left keeps its session for the beat
  // time-out, or a day when it asked for that, and its address may be handed to another device by
  // then): only the connection that logged in with the password is told it. Others learn only that
  // one is set; the teacher reads it on the PC's screen.
  if (!password.empty() && IsOnLoginConnection(packet)) {
    answer["password"] = CommonUtils::WideToUtf8(password);
  }
  Network()->AsynSendTcpJsonCommand(packet.GetPeerIp(), ClientTcpCommandServer::kPort, StyledJson(answer),
                                    packet.GetLocalIp());
}

void ClientProtocolHandler::AnswerLockState() {
  ClientController* client = Client();
  Json::Value answer = PhoneMessage::Make(kClientAct, 27);
  answer["value"] = locked_.load();
  Network()->SendTcpJsonCommand(client->GetClientIp(), ClientTcpCommandServer::kPort, StyledJson(answer),
                                client->GetLocalIp());
}

void ClientProtocolHandler::SetHeartbeatTime(const ZLJsonPacket& packet) {
  const Json::Value& enable = packet.Value()["enable"];
  if (!enable.isBool()) {
    CLOG(WARNING) << "heartbeat time command without \"enable\", dropped";
    return;
  }
  if (enable.asBool()) {
    Client()->DefaultBeatDisconnectTime();
  } else {
    Client()->ExtendBeatDisconnectTime();
  }
  CloseButtonSwitch closeButton;
  {
    std::lock_guard<std::mutex> lock(closeButtonMutex_);
    closeButton = closeButton_;
  }
  if (closeButton) {
    closeButton(!enable.asBool());
  }
}

void ClientProtocolHandler::ReplyNotConnected(Ipv4Address peerIp, Ipv4Address localIp) {
  // A stranger's address may accept nothing: the notice must not hold the packet worker, and
  // a flood of refused packets (or of datagrams claiming others' addresses) draws few notices.
  if (!strangerNotices_.Admit(peerIp)) {
    return;
  }
  Json::Value notice = PhoneMessage::Make(kClientAct, 23);
  notice["code"] = kNoticeNotLoggedIn;
  notice["uid"] = PcGuid();
  Network()->AsynSendTcpJsonCommand(peerIp, ClientTcpCommandServer::kPort, StyledJson(notice), localIp);
}

void ClientProtocolHandler::SendDisconnectNotice() {
  ClientController* client = Client();
  Json::Value notice = PhoneMessage::Make(kClientAct, 23);
  notice["uid"] = PcGuid();
  notice["code"] = kNoticeEnded;
  notice["session"] = client->GetSessionId();
  Network()->AsynSendTcpJsonCommand(client->GetClientIp(), ClientTcpCommandServer::kPort, StyledJson(notice),
                                    client->GetLocalIp());
}

void ClientProtocolHandler::OnSessionLockChanged(bool locked) {
  locked_ = locked;
  ClientController* client = Client();
  if (!client->IsClientConnected()) {
    return;
  }
  Network()->AsynSendTcpJsonCommand(client->GetClientIp(), ClientTcpCommandServer::kPort,
                                    StyledJson(PhoneMessage::Make(kClientAct, locked ? 25 : 26)), client->GetLocalIp());
}
