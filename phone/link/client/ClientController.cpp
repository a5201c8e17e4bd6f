#include "phone/link/client/ClientController.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "core/gui/UIController.h"
#include "core/notify/NotificationCenter.h"
#include "core/notify/NotificationNames.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/slidehost/SlidehostConnectionState.h"
#include "core/thread/TimerQueueTimer.h"
#include "core/utils/CommonUtils.h"
#include "phone/link/client/ClientProtocolHandler.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/network/NetworkController.h"
#include "phone/link/packet/CommandPacket.h"
#include "phone/link/server/ClientUdpCommandServer.h"
#include "platform/log/Log.h"

namespace {

ClientController::Timing& ProgramTiming() {
  static ClientController::Timing timing;
  return timing;
}

}  // namespace

ClientController::ClientController() : ClientController(ProgramTiming()) {}

void ClientController::SetProgramTimingForTesting(Timing timing) { ProgramTiming() = timing; }

ClientController::ClientController(Timing timing) : ClientController(timing, *PhoneFeatureRegistry::Instance()) {}

ClientController::ClientController(Timing timing, PhoneFeatureRegistry& features)
    : timing_(timing),
      features_(features),
      beatTimeout_(timing.defaultBeatTimeoutMs),
      heartbeatTimer_(std::make_unique<TimerQueueTimer>(
          std::chrono::duration_cast<std::chrono::microseconds>(timing.checkInterval).count(),
          [this] { ClientCheck(); })) {
  // The receive folders follow the connected phone.
  Singleton<ApplicationSetting>::Instance()->SetClientGuidSource(
      [this] { return IsClientConnected() ? GetClientGuid() : std::string(); });
}

ClientController::~ClientController() {
  heartbeatTimer_.reset();
  Singleton<ApplicationSetting>::Instance()->SetClientGuidSource(nullptr);
}

uint64_t ClientController::NowMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool ClientController::ClientConnect(int platform, const std::string& guid, Ipv4Address clientIp,
                                     Ipv4Address localIp, const std::wstring& deviceName, const std::string& version) {
  DefaultBeatDisconnectTime();
  std::lock_guard<std::recursive_mutex> connect(connectMutex_);
  if (clientIp.IsUnspecified() || guid.empty()) {
    return false;
  }
  CLOG(INFO) << CommonUtils::WideToUtf8(deviceName) << " connected"
             << "\n   client guid: " << guid << "\n   ip: " << clientIp << "\n   ver: " << version;
  features_.PhoneLoggingIn();
  if (IsClientConnected()) {
    ClientDisConnect(false);
  }
  {
    std::unique_lock<std::shared_mutex> fields(fieldLock_);
    clientIp_ = clientIp;
    localIp_ = localIp;
    version_ = version;
    guid_ = guid;
    deviceName_ = deviceName;
    platform_ = platform;
  }
  UpdateLastBeat();
  SendHeartbeat();
  heartbeatTimer_->Start();
  NotificationCenter::Instance()->PostNotification(kClientConnectedNotification, nullptr);
  Singleton<UIController>::Instance()->EmitClientConnect();
  Singleton<NetworkController>::Instance()->NotifyLocalStatusChanged();
  CLOG(INFO) << kClientConnectedNotification;
  WriteSlidehostConnectionState(true);
  return true;
}

bool ClientController::ClientDisConnect(bool bPopupMsg) {
  std::lock_guard<std::recursive_mutex> connect(connectMutex_);
  heartbeatTimer_->Stop();
  if (!IsClientConnected()) {
    return false;
  }
  CLOG(INFO) << GetClientGuid() << " " << GetClientIp() << " " << CommonUtils::WideToUtf8(GetClientName())
             << " disconnect";
  NotificationCenter::Instance()->PostNotification(kClientDisconnectedNotification, nullptr);
  Singleton<UIController>::Instance()->EmitClientDisconnect(bPopupMsg);
  CLOG(INFO) << kClientDisconnectedNotification;
  NotificationCenter::Instance()->PostNotification(kAllClientsDisconnectedNotification, nullptr);
  CLOG(INFO) << kAllClientsDisconnectedNotification;
  StopAllMoudle();
  {
    std::unique_lock<std::shared_mutex> fields(fieldLock_);
    clientIp_ = Ipv4Address();
    localIp_ = Ipv4Address();
    version_.clear();
    guid_.clear();
  }
  Singleton<NetworkController>::Instance()->NotifyLocalStatusChanged();
  WriteSlidehostConnectionState(false);
  return true;
}

void ClientController::ClientCheck() {
  const uint64_t silence = NowMs() - lastBeat_.load();
  if (silence >= beatTimeout_.load()) {
    CLOG(INFO) << "beat timeout";
    ClientDisConnect(true);
    return;
  }
  if (IsClientConnected()) {
    SendHeartbeat();
  }
}

void ClientController::SendHeartbeat() {
  const uint8_t beat = CommandPacket::kHeartbeat;
  // A lost heartbeat goes unnoticed: only the phone's silence ends the session. Not logged: it
  // comes every few seconds and tells nothing the session's start and end do not.
  Singleton<NetworkController>::Instance()->SendUdpCommand(GetClientIp(), ClientUdpCommandServer::kPort,
                                                            CommandPacket::kByteCommand, &beat, 1, GetLocalIp());
}

void ClientController::UpdateLastBeat() { lastBeat_ = NowMs(); }

void ClientController::DefaultBeatDisconnectTime() {
  beatTimeout_ = timing_.defaultBeatTimeoutMs;
  CLOG(INFO) << "restore beat disconnect time";
}

void ClientController::ExtendBeatDisconnectTime() {
  beatTimeout_ = timing_.extendedBeatTimeoutMs;
  CLOG(INFO) << "extend beat disconnect time to 1 day";
}

std::string ClientController::NewSessionId() {
  std::string id;
  try {
    boost::uuids::random_generator generator;
    id = boost::uuids::to_string(generator());
  } catch (const std::exception& error) {
    CLOG(ERROR) << "session id not made: " << error.what();
  }
  std::unique_lock<std::shared_mutex> lock(fieldLock_);
  sessionId_ = id;
  return id;
}

std::string ClientController::GetSessionId() const {
  std::shared_lock<std::shared_mutex> lock(fieldLock_);
  return sessionId_;
}

std::string ClientController::GetClientGuid() const {
  std::shared_lock<std::shared_mutex> lock(fieldLock_);
  return guid_;
}

Ipv4Address ClientController::GetClientIp() const {
  std::shared_lock<std::shared_mutex> lock(fieldLock_);
  return clientIp_;
}

Ipv4Address ClientController::GetLocalIp() const {
  std::shared_lock<std::shared_mutex> lock(fieldLock_);
  return localIp_;
}

std::wstring ClientController::GetClientName() const {
  std::shared_lock<std::shared_mutex> lock(fieldLock_);
  return deviceName_;
}

int ClientController::GetClientPlatform() const {
  std::shared_lock<std::shared_mutex> lock(fieldLock_);
  return platform_;
}

bool ClientController::IsClientConnected() const {
  std::shared_lock<std::shared_mutex> lock(fieldLock_);
  return !clientIp_.IsUnspecified() && !guid_.empty();
}

void ClientController::SetRejectDuplicateLogin(bool reject) { rejectDuplicateLogin_ = reject; }

bool ClientController::IsRejectDuplicateLogin() const { return rejectDuplicateLogin_; }

bool ClientController::KickClient() {
  Singleton<ClientProtocolHandler>::Instance()->SendDisconnectNotice();
  return ClientDisConnect(false);
}

void ClientController::Stop() {
  if (IsClientConnected()) {
    Singleton<ClientProtocolHandler>::Instance()->SendDisconnectNotice();
  }
}

void ClientController::StopAllMoudle() {
  // Each feature stops what the phone started and logs it, in the order it registered with.
  features_.StopAll();
  CLOG(INFO) << "StopAllMoudle";
}
