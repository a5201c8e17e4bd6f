// The hotspot controller's work on its worker thread: the PC's own hotspot through Wavemast or the
// elevated service, and the enabling of the panel's network devices.
#include <atomic>
#include <set>
#include <thread>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/ipc/ZLCommandHandler.h"
#include "core/netenv/NetworkUtils.h"
#include "core/notify/CountDownLatch.h"
#include "core/notify/Singleton.h"
#include "core/utils/CommonUtils.h"
#include "phone/hotspot/HotspotController.h"
#include "phone/hotspot/WindowsVersion.h"
#include "phone/hotspot/service/ServiceCommand.h"
#include "platform/log/Log.h"
#include "platform/net/Adapters.h"
#include "platform/net/Wireless.h"
#include "platform/process/ChildProcess.h"

namespace {

constexpr int kStartHotspotAct = -2;
constexpr int kStopHotspotAct = -4;
constexpr int kEnableDevicesAct = -6;
constexpr char kWavemastName[] = "Wavemast";

std::atomic<int> g_pipeReplyTimeoutMs{HotspotController::kPipeReplyTimeoutMs};

// The reply's "code", or false when it has none that is an integer.
bool ReplyCode(const Json::Value& reply, int& code) {
  if (!reply.isObject() || !reply["code"].isInt()) {
    return false;
  }
  code = reply["code"].asInt();
  return true;
}

void SendStartTimeoutEvents() {
  UserAnalyticsManager* analytics = Singleton<UserAnalyticsManager>::Instance();
  analytics->SendConnectLaunchHotspotFailed();
  analytics->SendConnectLaunchHotspotFailedTimeout();
}

}  // namespace

void HotspotController::SetPipeReplyTimeoutForTesting(int ms) { g_pipeReplyTimeoutMs.store(ms); }

void HotspotController::OpenHotspotExcute(bool notify) {
  CLOG(INFO) << "Open Hotspot in PC";
  InitSsidAndPassword();
  Json::Value request;
  request["act"] = kStartHotspotAct;
  request["ssid"] = GetSsid();
  request["password"] = GetPassword();
  request["share"] = false;
  Json::Value reply;
  const bool replied = IsWindows10OrLater() ? OpenWin10Hotspot(request, reply) : SendServiceJsonCommand(request, reply);
  if (openState_.load() == Opened) {
    return;
  }
  if (!replied) {
    EndStart(StartFailed, false);
    SendStartTimeoutEvents();
    return;
  }
  int code = 0;
  if (!ReplyCode(reply, code)) {
    CLOG(WARNING) << "start reply without a code: taken as failed";
    OnOpenFailed(notify);
    return;
  }
  UserAnalyticsManager* analytics = Singleton<UserAnalyticsManager>::Instance();
  switch (code) {
    case 0:
      OnOpenSucceeded();
      break;
    case 1:
      EndStart(AdapterNotStarted, notify);
      analytics->SendConnectLaunchHotspotFailed();
      analytics->SendConnectLaunchHotspotFailedApUnstarted();
      break;
    case 3:
      EndStart(AdapterUnsupported, notify);
      analytics->SendConnectLaunchHotspotFailed();
      analytics->SendConnectLaunchHotspotFailedApUnsupported();
      break;
    default:
      if (code != -1) {
        CLOG(WARNING) << "unknown start reply code " << code << ": taken as failed";
      }
      OnOpenFailed(notify);
      break;
  }
}

void HotspotController::EnableNetAdapter(bool notify) {
  if (!deviceIdsLoaded_) {
    std::set<std::string> ids;
    GetClassHardwareIds(ids, NetworkAdapterClassGuid());
    for (const std::string& id : ids) {
      if (NetworkUtils::IsPhysicalNetworkDevice(CommonUtils::Utf8ToWide(id))) {
        deviceIds_ += id + ";";
      }
    }
    deviceIdsLoaded_ = true;
  }
  if (deviceIds_.empty()) {
    CLOG(WARNING) << "no physical network device to enable";
    if (openState_.load() == Opening) {
      OnOpenFailed(notify);
    }
    return;
  }
  Json::Value request;
  request["act"] = kEnableDevicesAct;
  request["hwid"] = deviceIds_;
  Json::Value reply;
  const bool replied = SendServiceJsonCommand(request, reply);
  if (openState_.load() != Opening) {
    return;
  }
  int code = 0;
  if (!replied) {
    EndStart(StartFailed, false);
    SendStartTimeoutEvents();
  } else if (ReplyCode(reply, code) && code == 1) {
    if (NetworkUtils::IsPhysicalAdapterWithGateway(kMappingGateway)) {
      OpenWithMcu();
    } else {
      CLOG(INFO) << "PC has no network adapter for mapping";
      mcuInUse_.store(false);
      Post([this, notify] { OpenHotspotExcute(notify); });
    }
  } else {
    if (code != -1) {
      CLOG(WARNING) << "unknown device enabling reply: taken as failed";
    }
    OnOpenFailed(notify);
  }
}

void HotspotController::CloseHotspotExcute() {
  CLOG(INFO) << "Close Hotspot in PC";
  if (IsWindows10OrLater()) {
    // A client is used by one thread at a time: while a reader still waits on it (its Wavemast
    // was ended after the wait), nothing is written.
    if (pipeClient_ && replyLatch_ && replyLatch_->Wait(0)) {
      pipeClient_->SendExit();
    }
  } else {
    Json::Value request;
    request["act"] = kStopHotspotAct;
    Json::Value reply;
    SendServiceJsonCommand(request, reply);
  }
  openState_.store(Closed);
  CallbackAll(Closed);
}

bool HotspotController::OpenWin10Hotspot(const Json::Value& request, Json::Value& reply) {
  if (!LaunchWavemast()) {
    CLOG(WARNING) << "Start Wavemast Fail";
    return false;
  }
  // A reader of an earlier start may still wait on the old client: it keeps its own share of it,
  // and the client closes its pipe when the last share goes.
  auto latch = std::make_shared<CountDownLatch>(1);
  auto client = std::make_shared<ZLCommandHandler>(pipeName_);
  replyLatch_ = latch;
  pipeClient_ = client;
  if (!client->InitConnection()) {
    CLOG(WARNING) << "Init pipe connection failed";
    KillWavemast();
    return false;
  }
  if (client->SendCommand(request) != 0) {
    CLOG(WARNING) << "Send command failed";
    KillWavemast();
    return false;
  }
  auto answer = std::make_shared<Json::Value>();
  std::thread([client, latch, answer] {
    client->GetResponse(*answer);
    latch->CountDown();
  }).detach();
  if (!latch->Wait(g_pipeReplyTimeoutMs.load())) {
    CLOG(WARNING) << "Get win 10 hotspot response timeout";
    KillWavemast();
    return false;
  }
  CLOG(INFO) << "Get win 10 hotspot response";
  if (!client->IsValid()) {
    CLOG(WARNING) << "Pipe invalid";
    return false;
  }
  reply = *answer;
  int code = 0;
  if (ReplyCode(reply, code) && code == -1) {
    KillWavemast();
  }
  return true;
}

bool HotspotController::LaunchWavemast() {
  KillWavemast();
  const std::string path = CommonUtils::GetModuleDirectory() + "/" + kWavemastName;
  wavemast_ = platform::ChildProcess::Start(path, {path});
  return wavemast_ != nullptr;
}

void HotspotController::KillWavemast() {
  if (!wavemast_ || !wavemast_->Running()) {
    CLOG(INFO) << "Wavemast is not alive";
    wavemast_.reset();
    return;
  }
  wavemast_->Terminate();
  wavemast_.reset();
}

void HotspotController::FindHostedNetworkIp() {
  std::string interfaceName;
  const int error = platform::Wireless::Provider()->GetHostedNetworkInterface(interfaceName);
  if (error != 0) {
    CLOG(WARNING) << "no hosted network interface: " << error;
    return;
  }
  for (const platform::Adapter& adapter : platform::Adapters::List()) {
    if (adapter.name == interfaceName && !adapter.ipv4Addresses.empty()) {
      std::lock_guard<std::mutex> lock(infoMutex_);
      ip_ = adapter.ipv4Addresses.front();
      CLOG(INFO) << "hosted network address " << ip_;
      return;
    }
  }
}
