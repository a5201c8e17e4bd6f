#include "platform/automation/impress/ImpressApplication.h"

#include <glog/logging.h>
#include <json/value.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/automation/AutomationError.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/EventConnectionPoint.h"
#include "platform/automation/HResult.h"
#include "platform/automation/PowerPointDispatchIds.h"
#include "platform/automation/impress/ImpressBridge.h"
#include "platform/automation/impress/ImpressDesktop.h"
#include "platform/automation/impress/ImpressObject.h"
#include "platform/desktop/Desktop.h"
#include "platform/paths/KnownFolders.h"

namespace platform::automation {

namespace {

constexpr char kHelperName[] = "impress_bridge.py";
// How long one creation waits for the office to listen on its pipe once asked: within the library's
// own bound on a call. A slower office is met by a later creation.
constexpr int kOfficeListenSeconds = 8;
// A request to listen within this time is still under way: it is not repeated.
constexpr auto kListenUnderWay = std::chrono::seconds(60);

}  // namespace

ImpressApplication::ImpressApplication(Options options)
    : options_(std::move(options)),
      pipe_(options_.pipe.empty() ? OfficePipe::Draw() : std::make_unique<OfficePipe>(options_.pipe)),
      launcher_(options_.soffice, options_.officeArgs, OfficePipe::SocketFolder()) {}

ImpressApplication::~ImpressApplication() {
  Uninstall();
  std::lock_guard<std::mutex> lock(mutex_);
  EndStartedOffice();
  if (events_) events_->Stop();
  bridge_.reset();
}

bool ImpressApplication::Installed(const std::string& soffice) { return ::access(soffice.c_str(), X_OK) == 0; }

std::string ImpressApplication::HelperScript() {
  return (std::filesystem::path(KnownFolders::ProgramLibraries()) / kHelperName).string();
}

void ImpressApplication::Install() {
  ClassRegistry::Instance().Register(ppt::kProgId, [this] { return CreateApplication(); });
  desktop::Desktop::SetBackend(std::make_shared<ImpressDesktop>(
      ImpressDesktop::Office{[this] { return ShowWindowRect(); }, [this] { return LeaveBlackScreen(); }}));
}

void ImpressApplication::Uninstall() {
  ClassRegistry::Instance().Unregister(ppt::kProgId);
  desktop::Desktop::SetBackend(nullptr);
}

std::shared_ptr<ImpressBridge> ImpressApplication::Reach() {
  std::shared_ptr<ImpressBridge> bridge = Connect(0);
  if (!bridge) {
    // Without an office nothing is under way: the next office is asked at once.
    if (!launcher_.UserOfficeRuns()) {
      asked_.reset();
      return nullptr;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!asked_ || now - *asked_ >= kListenUnderWay) {
      if (!launcher_.AskToListen(pipe_->Name())) return nullptr;
      asked_ = now;
    }
    bridge = Connect(kOfficeListenSeconds);
  }
  if (bridge) asked_.reset();
  return bridge;
}

std::shared_ptr<ImpressBridge> ImpressApplication::Connect(int waitSeconds) {
  auto events = std::make_shared<EventConnectionPoint>(ppt::kApplicationEventsIid);
  std::weak_ptr<EventConnectionPoint> weak = events;
  ImpressBridge::Options bridgeOptions;
  bridgeOptions.script = HelperScript();
  bridgeOptions.pipe = pipe_->Name();
  bridgeOptions.connectWaitSeconds = waitSeconds;
  ImpressBridge::Failure failure = ImpressBridge::Failure::kNoOffice;
  auto bridge = ImpressBridge::Start(bridgeOptions, [weak](int32_t dispid) {
    if (auto point = weak.lock()) point->Fire(dispid);
  }, failure);
  if (!bridge) {
    events->Stop();
    if (failure == ImpressBridge::Failure::kPipeTaken) Redraw();
    return nullptr;
  }
  if (events_) events_->Stop();
  events_ = events;
  // An office of this program's goes with it, also when it is killed: the helper ends it then.
  if (launcher_.StartedOfficeRuns()) {
    Json::Value own(Json::objectValue);
    own["kind"] = "own";
    try {
      bridge->Request(own);
    } catch (const AutomationError& error) {
      LOG(WARNING) << "ImpressApplication::Connect: " << error.what();
    }
  }
  return bridge;
}

void ImpressApplication::Redraw() {
  pipe_ = OfficePipe::Draw();
  asked_.reset();
  LOG(WARNING) << "ImpressApplication::Redraw: the office is reached on pipe " << pipe_->Name() << " from now on";
}

void ImpressApplication::EndStartedOffice() {
  bool keep = false;
  if (launcher_.StartedOfficeRuns()) {
    if (!bridge_ || !bridge_->Alive()) bridge_ = Connect(0);
    Json::Value documents;
    if (bridge_) {
      Json::Value request(Json::objectValue);
      request["kind"] = "documents";
      try {
        documents = bridge_->Request(request);
      } catch (const AutomationError& error) {
        LOG(WARNING) << "ImpressApplication::EndStartedOffice: " << error.what();
      }
    }
    // One that does not answer on the program's pipe never took its request: it serves nobody.
    keep = documents["i"].asInt() > 0;
    if (keep) {
      LOG(INFO) << "ImpressApplication::EndStartedOffice: the office this program started holds "
                << documents["i"].asInt() << " documents: it stays";
    }
  }
  if (!keep) bridge_.reset();
  launcher_.EndStarted(keep);
}

DispatchPtr ImpressApplication::CreateApplication() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!bridge_ || !bridge_->Alive()) {
    bridge_ = Reach();
    if (!bridge_) throw AutomationError::Com(hresult::kServerExecFailure);
  }
  Json::Value application(Json::objectValue);
  application["t"] = "app";
  return std::make_shared<ImpressObject>(bridge_, application, events_);
}

Json::Value ImpressApplication::AskOffice(const char* kind) {
  std::shared_ptr<ImpressBridge> bridge;
  {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return Json::Value();
    bridge = bridge_;
  }
  if (!bridge || !bridge->Alive()) return Json::Value();
  Json::Value request(Json::objectValue);
  request["kind"] = kind;
  try {
    return bridge->Request(request);
  } catch (const AutomationError& error) {
    LOG(WARNING) << "ImpressApplication::AskOffice: " << kind << ": " << error.what();
    return Json::Value();
  }
}

std::optional<RECT> ImpressApplication::ShowWindowRect() {
  const Json::Value box = AskOffice("showwindow")["a"];
  if (!box.isArray() || box.size() != 4) return std::nullopt;
  const auto side = [&box](Json::ArrayIndex i) { return box[i]["i"].asInt(); };
  return RECT{side(0), side(1), side(0) + side(2), side(1) + side(3)};
}

bool ImpressApplication::LeaveBlackScreen() { return !AskOffice("click").isNull(); }

}  // namespace platform::automation
