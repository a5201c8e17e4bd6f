#include "update/manager/VeskUpdateManager.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <thread>

#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/mutex/NamedMutex.h"
#include "update/manager/MainProgramOfferSource.h"
#include "update/manager/VeskUpdateClientApi.h"

namespace {

constexpr int kPackagePathBufferSize = 260;
constexpr int kFullPackage = 1;
// The prompt needs the user's session; a program that never shows its window must not hold the
// update thread for ever.
constexpr auto kMainWindowWait = std::chrono::seconds(60);
constexpr auto kMainWindowPoll = std::chrono::milliseconds(100);

const std::string& InstallDirectory() {
  static const std::string directory = CommonUtils::GetModuleDirectory();
  return directory;
}

}  // namespace

VeskUpdateManager::VeskUpdateManager() : offerSource_(std::make_shared<MainProgramOfferSource>()) {}

void VeskUpdateManager::SetOfferSource(std::shared_ptr<UpdateOfferSource> source) { offerSource_ = std::move(source); }

bool VeskUpdateManager::Init() {
  unbound_ = !BindLibrary();
  return !unbound_;
}

bool VeskUpdateManager::BindLibrary() {
  cancelled_ = false;
  offerSource_->LoadTexts();
  const VeskUpdateClientApi& api = VeskUpdateClientApi::Current();
  try {
    if (api.Initialize() == -1) {
      CLOG(ERROR) << "Corvane Update Initialize Failed.";
      return false;
    }
    CLOG(INFO) << "VU_Initialize OK.";
    updateInfo_ = api.UpdateInfoNew();
    if (updateInfo_ == nullptr) {
      CLOG(ERROR) << "Corvane Update UpdateInfo new Failed.";
      return false;
    }
    CLOG(INFO) << "VU_UpdateInfoNew OK.";
    if (api.UpdateInfoSetAppName(updateInfo_, CommonUtils::GetAppName().c_str()) == -1) {
      CLOG(ERROR) << "VU_UpdateInfoSetAppName" << " : " << "failed.";
      return false;
    }
    const std::string appKey = CommonUtils::GetAppKey();
    api.UpdateInfoSetAppKey(updateInfo_, appKey.c_str());
    api.UpdateInfoSetVersion(updateInfo_, CommonUtils::GetAppVersion().c_str());
    api.UpdateInfoSetUpdateType(updateInfo_, 0);
    // The product's packages here are Debian packages, which the update service installs through the
    // package manager for an application of the platform "Linux".
    api.UpdateInfoSetPlatform(updateInfo_, "Linux");
    api.UpdateInfoSetInstallDirectory(updateInfo_, InstallDirectory().c_str());
    context_ = api.ContextNew(appKey.c_str());
    if (context_ == nullptr) {
      return false;  // the update library said why
    }
    CLOG(INFO) << "VU_ContextNew Ok.";
    return true;
  } catch (const std::exception&) {
    CLOG(ERROR) << "Corvane Update UpdateContext throw exception.";
    return false;
  }
}

void VeskUpdateManager::Release() {
  const VeskUpdateClientApi& api = VeskUpdateClientApi::Current();
  if (context_ != nullptr) {
    api.ContextDestroy(context_);
    context_ = nullptr;
  }
  if (updateInfo_ != nullptr) {
    api.UpdateInfoDestory(updateInfo_);
    updateInfo_ = nullptr;
  }
  api.UnInitialize();
}

void VeskUpdateManager::CancelStep() {
  cancelled_ = true;
  const VeskUpdateClientApi& api = VeskUpdateClientApi::Current();
  if (context_ != nullptr && api.CancelUpdate != nullptr) {
    api.CancelUpdate(context_);
  }
}

bool VeskUpdateManager::OneStep(bool checkOnly) {
  stepFailed_ = false;
  if (CommonUtils::QueryDeepFreezeState() == 1) {
    CLOG(INFO) << "DeepFreeze Freeze.";
    return false;
  }
  for (;;) {
    switch (step_) {
      case kCreated:
        step_ = kLookAtPackage;
        break;
      case kLookAtPackage:
        LookAtDownloadedPackage();
        break;
      case kPackageWaiting:
        return OfferPackage(checkOnly);
      case kAskService:
        if (!AskService()) {
          return false;
        }
        break;
      default:  // kDownloaded
        if (PackageExists()) {
          return true;
        }
        CLOG(WARNING) << "Update package is missing.";
        step_ = kAskService;
        return false;
    }
  }
}

void VeskUpdateManager::LookAtDownloadedPackage() {
  if (!PackageExists()) {
    step_ = kAskService;
    return;
  }
  const std::string version = GetPackageVersion();
  if (version.empty()) {
    // Not an installer of this product; offering it would run an unknown file.
    CLOG(WARNING) << "the waiting package carries no version; dropped";
    DropPackage();
  } else if (version == CommonUtils::GetAppVersion()) {
    DropPackage();
  } else {
    step_ = kPackageWaiting;
  }
}

void VeskUpdateManager::DropPackage() {
  RemovePackageFolder();
  ClearUpdateInfoFile();
  step_ = kAskService;
}

bool VeskUpdateManager::OfferPackage(bool checkOnly) {
  const std::wstring caption = offerSource_->Title();
  const std::wstring question = offerSource_->Question();
  if (checkOnly) {
    return true;
  }
  platform::NamedMutex notice;
  if (!notice.Create("UpdateNotice")) {
    CLOG(WARNING) << "the prompt goes on without its guard";
  } else if (notice.AlreadyExists()) {
    return false;
  }

  CLOG(INFO) << "Get Corvane main window begin.";
  const auto deadline = std::chrono::steady_clock::now() + kMainWindowWait;
  for (;;) {
    if (cancelled_) {
      return false;
    }
    if (offerSource_->MainWindowOpen()) {
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      CLOG(WARNING) << "no main window; the offer waits for the next step";
      return false;
    }
    std::this_thread::sleep_for(kMainWindowPoll);
  }
  CLOG(INFO) << "Getting Corvane main window is successful.";

  if (!platform::MessageBoxYesNo(question, caption)) {
    return false;
  }
  StartPackageAndExit();
  // The record names nothing that can run; the service tells again where its package is.
  ClearUpdateInfoFile();
  step_ = kAskService;
  return false;
}

void VeskUpdateManager::StartPackageAndExit() {
  if (!RunPackage()) {
    return;
  }
  if (!offerSource_->TellMainProgramInstalled()) {
    CLOG(INFO) << "no main program to tell of the installation";
  }
  google::FlushLogFiles(google::GLOG_INFO);
  std::_Exit(0);
}

bool VeskUpdateManager::AskService() {
  if (cancelled_) {
    return false;
  }
  if (unbound_) {
    // No update service was reached at start-up: nothing can be asked, so nothing is known.
    CLOG(WARNING) << "Update code not complete: no update service.";
    stepFailed_ = true;
    return false;
  }
  char path[kPackagePathBufferSize] = {};
  int packageType = 0;
  const VeskUpdateClientApi& api = VeskUpdateClientApi::Current();
  const int found = api.RequestUpdateInfo(context_, updateInfo_, path, &packageType, nullptr);
  if (found == 0) {
    CLOG(WARNING) << "Update code not complete.";
    // "None" only when the service said so; a request that got no answer checked nothing.
    stepFailed_ = api.RequestAnswered != nullptr && api.RequestAnswered(context_) == 0;
    return false;
  }
  if (packageType != kFullPackage) {
    return false;
  }
  path[kPackagePathBufferSize - 1] = '\0';
  if (!WriteUpdateInfoFile(path)) {
    // Unrecorded, the package would be neither offered nor asked for again: the check failed, and
    // the next one asks the service again.
    stepFailed_ = true;
    return false;
  }
  step_ = kDownloaded;
  return true;
}
