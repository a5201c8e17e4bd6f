#include "phone/hotspot/HotspotController.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <thread>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/ipc/ZLCommandHandler.h"
#include "core/netenv/DeviceName.h"
#include "core/netenv/NetworkUtils.h"
#include "core/notify/CountDownLatch.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "phone/hotspot/FTypeController.h"
#include "phone/hotspot/McuHandler.h"
#include "phone/hotspot/WindowsVersion.h"
#include "platform/log/Log.h"
#include "platform/process/ChildProcess.h"

struct HotspotController::Impl {
  Impl() : workerGuard(boost::asio::make_work_guard(worker)), workerThread([this] { worker.run(); }) {}

  boost::asio::io_context worker;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> workerGuard;
  std::thread workerThread;
};

HotspotController::HotspotController() : impl_(std::make_unique<Impl>()) {}

HotspotController::~HotspotController() {
  impl_->workerGuard.reset();
  impl_->worker.stop();
  impl_->workerThread.join();
  if (wavemast_) {
    wavemast_->Terminate();
  }
}

void HotspotController::Init() {
  InitSsidAndPassword();
  FTypeController* fType = Singleton<FTypeController>::Instance();
  connect(fType, &FTypeController::fTypeNotify, this, &HotspotController::OnFTypeClarify, Qt::UniqueConnection);
  fType->CheckIsFType();
}

void HotspotController::InitSsidAndPassword() {
  const std::string ssid = MakeDeviceName();
  const std::string password = Singleton<ApplicationSetting>::Instance()->GetHotspotPassword();
  {
    std::lock_guard<std::mutex> lock(infoMutex_);
    ssid_ = ssid;
    password_ = password;
  }
  CLOG(INFO) << "Init  HotspotController: SSID:" << ssid << " Password: " << (password.empty() ? "not set" : "set");
}

std::string HotspotController::GetSsid() {
  std::lock_guard<std::mutex> lock(infoMutex_);
  return ssid_;
}

std::string HotspotController::GetPassword() {
  std::lock_guard<std::mutex> lock(infoMutex_);
  return password_;
}

std::string HotspotController::GetIp() {
  std::lock_guard<std::mutex> lock(infoMutex_);
  return ip_;
}

bool HotspotController::IsFType() { return Singleton<FTypeController>::Instance()->IsFType(); }

int HotspotController::AddStatusListener(StatusListener listener) {
  std::lock_guard<std::mutex> lock(listenerMutex_);
  const int id = nextListenerId_++;
  listeners_[id] = std::move(listener);
  return id;
}

void HotspotController::RemoveStatusListener(int id) {
  std::lock_guard<std::mutex> lock(listenerMutex_);
  listeners_.erase(id);
}

void HotspotController::CallbackAll(HotspotStatus status) {
  std::lock_guard<std::mutex> lock(listenerMutex_);
  CLOG(INFO) << "Hotspot Status:" << status;
  for (const auto& entry : listeners_) {
    entry.second(status);
  }
}

void HotspotController::Post(std::function<void()> job) { boost::asio::post(impl_->worker, std::move(job)); }

void HotspotController::OpenHotspot(bool notifyLocalPeer) {
  openState_.store(Opening);
  Post([this] { CallbackAll(Opening); });
  notifyLocalPeer_.store(notifyLocalPeer);
  openRequested_.store(1);
  if (IsFType() && mcuSupported_.load()) {
    if (NetworkUtils::IsPhysicalAdapterWithGateway(kMappingGateway)) {
      OpenWithMcu();
    } else {
      Post([this, notifyLocalPeer] { EnableNetAdapter(notifyLocalPeer); });
    }
    return;
  }
  mcuInUse_.store(false);
  Post([this, notifyLocalPeer] { OpenHotspotExcute(notifyLocalPeer); });
}

void HotspotController::OpenWithMcu() {
  CLOG(INFO) << "Open hotspot with MCU";
  mcuInUse_.store(true);
  Singleton<McuHandler>::Instance()->OpenHotspot();
}

void HotspotController::CloseHotspot() {
  openState_.store(Closing);
  Post([this] { CallbackAll(Closing); });
  openRequested_.store(0);
  if (IsFType() && mcuInUse_.load()) {
    CLOG(INFO) << "Close Hotspot with MCU";
    Singleton<McuHandler>::Instance()->CloseHotspot();
    return;
  }
  Post([this] { CloseHotspotExcute(); });
}

void HotspotController::OnServiceHotspotStopped() {
  int expected = openState_.load();
  while (expected != Closed) {
    if (openState_.compare_exchange_weak(expected, Closed)) {
      CallbackAll(ServiceStopped);
      return;
    }
  }
}

void HotspotController::OnFTypeClarify() {
  McuHandler* mcu = Singleton<McuHandler>::Instance();
  connect(mcu, &McuHandler::controlHotspotFailed, this, &HotspotController::OnControlHotspotFailed,
          Qt::UniqueConnection);
  connect(mcu, &McuHandler::hotspotStateNotify, this, &HotspotController::OnHotspotStateChanged,
          Qt::UniqueConnection);
  connect(mcu, &McuHandler::hotspotInfoNotify, this, &HotspotController::OnHotspotInfoChanged,
          Qt::UniqueConnection);
  mcu->RequestHotspotInfo();
  mcu->RequestHotspotState();
}

void HotspotController::OnHotspotStateChanged(int state) {
  switch (state) {
    case 0:
      openState_.store(Closed);
      mcuSupported_.store(true);
      break;
    case 1:
      if (!NetworkUtils::IsPhysicalAdapterWithGateway(kMappingGateway)) {
        CLOG(INFO) << "board hotspot on, but no adapter maps the board's network: ignored";
        return;
      }
      openState_.store(Opened);
      mcuSupported_.store(true);
      mcuInUse_.store(true);
      break;
    case 2:
      if (mcuSupported_.exchange(false)) {
        openState_.store(Closed);
      }
      CLOG(INFO) << "Android has no wireless hotspot module";
      break;
    default:
      break;
  }
  CallbackAll(static_cast<HotspotStatus>(openState_.load()));
}

void HotspotController::OnHotspotInfoChanged(QString ssid, QString password) {
  if (!mcuSupported_.load()) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(infoMutex_);
    ssid_ = ssid.toStdString();
    password_ = password.toStdString();
  }
  emit hotspotInfoChanged();
}

void HotspotController::OnControlHotspotFailed() {
  if (openRequested_.load() == 1) {
    OnOpenFailed(notifyLocalPeer_.load());
    return;
  }
  CLOG(INFO) << "Control hotspot failed but status is close";
  if (mcuSupported_.load()) {
    openState_.store(Closed);
    CallbackAll(Closed);
  }
}

void HotspotController::EndStart(HotspotStatus status, bool notify) {
  openState_.store(Closed);
  CallbackAll(status);
  if (!notify) {
    return;
  }
  std::function<void()> notice;
  {
    std::lock_guard<std::mutex> lock(noticeMutex_);
    notice = localPeerErrorNotice_;
  }
  if (notice) {
    notice();
  } else {
    CLOG(WARNING) << "no local peer link was given; the failed start is not reported";
  }
}

void HotspotController::SetLocalPeerErrorNotice(std::function<void()> notice) {
  std::lock_guard<std::mutex> lock(noticeMutex_);
  localPeerErrorNotice_ = std::move(notice);
}

void HotspotController::OnOpenSucceeded() {
  // The address first: listeners read it when they hear of the opening.
  FindHostedNetworkIp();
  openState_.store(Opened);
  CallbackAll(Opened);
  Singleton<UserAnalyticsManager>::Instance()->SendConnectLaunchHotspotSucceed();
}

void HotspotController::OnOpenFailed(bool notify) {
  EndStart(StartFailed, notify);
  UserAnalyticsManager* analytics = Singleton<UserAnalyticsManager>::Instance();
  analytics->SendConnectLaunchHotspotFailed();
  analytics->SendConnectLaunchHotspotFailedException();
}
