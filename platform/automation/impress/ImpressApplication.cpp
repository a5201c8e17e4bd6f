#include "platform/automation/impress/ImpressApplication.h"

#include <glog/logging.h>
#include <json/value.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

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

extern char** environ;

namespace platform::automation {

namespace {

constexpr char kHelperName[] = "impress_bridge.py";
// How long one creation waits for a started office to listen on its pipe: within the library's
// own bound on a call. A slower start is met by a later creation.
constexpr int kOfficeStartSeconds = 8;
// A start within this time is still under way: it is not repeated.
constexpr auto kOfficeStartUnderWay = std::chrono::seconds(60);

// A pipe name nobody can guess before the office shows it: the office keeps its socket in the
// machine-wide /tmp, under the user's uid and this name.
std::string DrawPipe() {
  std::random_device random;
  char text[33];
  for (int i = 0; i < 4; ++i) std::snprintf(text + 8 * i, 9, "%08x", static_cast<unsigned>(random()));
  return std::string("corvane_impress_") + text;
}

}  // namespace

ImpressApplication::ImpressApplication(Options options) : options_(std::move(options)) {
  if (options_.pipe.empty()) options_.pipe = DrawPipe();
}

ImpressApplication::~ImpressApplication() {
  Uninstall();
  std::lock_guard<std::mutex> lock(mutex_);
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
  if (auto bridge = Connect(0)) return bridge;
  const auto now = std::chrono::steady_clock::now();
  const bool underWay = officeStarted_ && now - *officeStarted_ < kOfficeStartUnderWay;
  if (!underWay) {
    if (!StartOffice()) return nullptr;
    officeStarted_ = now;
  }
  return Connect(kOfficeStartSeconds);
}

std::shared_ptr<ImpressBridge> ImpressApplication::Connect(int waitSeconds) {
  auto events = std::make_shared<EventConnectionPoint>(ppt::kApplicationEventsIid);
  std::weak_ptr<EventConnectionPoint> weak = events;
  ImpressBridge::Options bridgeOptions;
  bridgeOptions.script = HelperScript();
  bridgeOptions.pipe = options_.pipe;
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
  return bridge;
}

void ImpressApplication::Redraw() {
  options_.pipe = DrawPipe();
  officeStarted_.reset();
  LOG(WARNING) << "ImpressApplication::Redraw: the office is reached on pipe " << options_.pipe << " from now on";
}

bool ImpressApplication::StartOffice() const {
  const std::string accept = "--accept=pipe,name=" + options_.pipe + ";urp;";
  // No document of its own: with --impress the office (or the user's, which takes the start over)
  // opened an empty presentation, with the template dialog of a new profile, over the user's decks.
  std::vector<const char*> argv = {options_.soffice.c_str(), "--nologo", "--norestore", "--nodefault",
                                   accept.c_str()};
  for (const std::string& arg : options_.officeArgs) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, options_.soffice.c_str(), nullptr, nullptr, const_cast<char**>(argv.data()), environ) != 0) {
    LOG(WARNING) << "ImpressApplication::StartOffice: " << options_.soffice << " could not be started";
    return false;
  }
  LOG(INFO) << "ImpressApplication::StartOffice: started the office, pid " << pid;
  return true;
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
