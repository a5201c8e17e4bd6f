#include "companions/boardcamera/BlackboardController.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <filesystem>

#include "companions/boardcamera/BoardEyeCorrectUtils.h"
#include "companions/boardcamera/CameraUtils.h"
#include "companions/boardcamera/TakePhotoFlagGuard.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/UuidString.h"
#include "picture/image/ImageEnhancementUtils.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/text/TextCodec.h"

namespace {

constexpr int kTakePhotoInterval = 500;
constexpr int kDeviceCheckWait = 2000;
constexpr wchar_t kBoardFolderName[] = L"Boardora";

void MakeFolder(const std::wstring& folder) {
  if (!QDir().mkpath(QString::fromStdWString(folder))) CLOG(ERROR) << "cannot create the folder";
}

void ProcessEventsWithoutInput() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

class BlackboardController::Impl {
 public:
  std::wstring pictureFolder;
  std::wstring workFolder;
  QTimer* takePhotoTimer = nullptr;
  bool showLoading = true;
  // A photo step is under way: the events it lets through must not start another one.
  bool takingPhoto = false;
  // Written by the device-notification thread and the GUI thread.
  std::atomic<bool> checkPending{false};
  std::atomic<bool> checkRunning{false};
  PictureViewer viewer;

  // Starts a check when one is pending and none runs; `check` queues its steps.
  void StartPendingCheck(BlackboardController& owner, void (BlackboardController::*check)()) {
    while (checkPending.load()) {
      bool idle = false;
      if (!checkRunning.compare_exchange_strong(idle, true)) return;  // the running check sees it
      if (checkPending.exchange(false)) {
        (owner.*check)();
        return;
      }
      checkRunning = false;
    }
  }

  void Request(BlackboardController& owner, bool request, void (BlackboardController::*check)()) {
    if (request) {
      checkPending = true;
    } else {
      checkRunning = false;
    }
    StartPendingCheck(owner, check);
  }

  void TakeBoardPhoto();
  bool ModalWindowInTheWay();
  void ShowProgress(bool firstPhoto, int percent);
};

bool BlackboardController::Impl::ModalWindowInTheWay() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || (viewer.pictureWindow && viewer.pictureWindow() != nullptr)) return false;
  CLOG(INFO) << "Exist modal window";
  modal->raise();
  QApplication::beep();
  return true;
}

void BlackboardController::Impl::ShowProgress(bool firstPhoto, int percent) {
  if (!firstPhoto) return;
  if (viewer.setProgress) viewer.setProgress(percent);
  ProcessEventsWithoutInput();
}

void BlackboardController::Impl::TakeBoardPhoto() {
  CameraUtils* camera = Singleton<CameraUtils>::Instance();
  const bool pressed = camera->IsTakePhotoFlagSet();
  const TakePhotoFlagGuard guard(*camera, pressed);
  if (!pressed || ModalWindowInTheWay()) return;
  const bool firstPhoto = showLoading;
  if (firstPhoto) {
    showLoading = false;
    if (!viewer.showLoading || !viewer.showLoading()) CLOG(WARNING) << "the loading page is not shown";
    ProcessEventsWithoutInput();
  }
  const std::wstring uniqueName = CreateUniqueName();
  const std::wstring correctedPath = workFolder + L"/" + uniqueName + L"_corrected.jpg";
  if (!camera->TakePhotoAndCorrect(workFolder, uniqueName, correctedPath)) return;
  ShowProgress(firstPhoto, 50);
  const std::wstring finalPath = pictureFolder + L"/" + CreateTimeName() + L".jpg";
  QElapsedTimer enhancement;
  enhancement.start();
  if (!Singleton<ImageEnhancementUtils>::Instance()->EnhanceWhiteboardByPath(correctedPath, finalPath)) return;
  CLOG(INFO) << "ImageEnhancement: " << enhancement.elapsed();
  ShowProgress(firstPhoto, 100);
  if (!viewer.insertPicture || !viewer.insertPicture(finalPath)) CLOG(WARNING) << "the viewer did not take the photo";
}

BlackboardController::BlackboardController() : impl_(std::make_unique<Impl>()) {
  impl_->pictureFolder = Singleton<ApplicationSetting>::Instance()->GetClientReceiveDirectory() + kBoardFolderName;
  impl_->workFolder = platform::TextCodec::PathToWide(std::filesystem::path(platform::KnownFolders::UserTemp()) /
                                                      "Corvane" / "Boardora");
  MakeFolder(impl_->pictureFolder);
  MakeFolder(impl_->workFolder);
  impl_->takePhotoTimer = new QTimer(this);
  impl_->takePhotoTimer->setInterval(kTakePhotoInterval);
  connect(impl_->takePhotoTimer, &QTimer::timeout, this, &BlackboardController::OnTimeout);
  if (Singleton<CameraUtils>::Instance()->IsDeviceSelected()) {
    Singleton<BoardEyeCorrectUtils>::Instance();
    Singleton<ImageEnhancementUtils>::Instance();
    impl_->takePhotoTimer->start();
  }
}

BlackboardController::~BlackboardController() = default;

void BlackboardController::SetPictureViewer(PictureViewer viewer) { impl_->viewer = std::move(viewer); }

bool BlackboardController::IsCameraAvailable() { return Singleton<CameraUtils>::Instance()->IsDeviceSelected(); }

QString BlackboardController::WindowTitle() { return tr("Boardora"); }

std::wstring BlackboardController::CreateTimeName() {
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss_zzz")).toStdWString();
}

std::wstring BlackboardController::CreateUniqueName() {
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss_zzz_")).toStdWString() +
         CreateUuidString();
}

void BlackboardController::RequestInsertCheck(bool request) {
  impl_->Request(*this, request, &BlackboardController::CheckCameraInsertEvent);
}

void BlackboardController::RequestRemoveCheck(bool request) {
  impl_->Request(*this, request, &BlackboardController::CheckCameraRemoveEvent);
}

const std::wstring& BlackboardController::PictureFolder() const { return impl_->pictureFolder; }

const std::wstring& BlackboardController::WorkFolder() const { return impl_->workFolder; }

void BlackboardController::StartInsertCheckTimer() {
  QTimer::singleShot(kDeviceCheckWait, this, &BlackboardController::OnCameraInsertCheckTimeout);
}

void BlackboardController::StartRemoveCheckTimer() {
  QTimer::singleShot(kDeviceCheckWait, this, &BlackboardController::OnCameraRemoveCheckTimeout);
}

void BlackboardController::OnCameraInsertCheckTimeout() { RequestInsertCheck(false); }

void BlackboardController::OnCameraRemoveCheckTimeout() { RequestRemoveCheck(false); }

void BlackboardController::OnTimeout() {
  if (impl_->takingPhoto) return;
  impl_->takingPhoto = true;
  impl_->TakeBoardPhoto();
  impl_->takingPhoto = false;
}

void BlackboardController::UpdateCheckingTimer() {
  CameraUtils* camera = Singleton<CameraUtils>::Instance();
  camera->RefreshDevice();
  if (camera->IsDeviceSelected()) {
    impl_->takePhotoTimer->start();
    CLOG(INFO) << "begin checking take photo flag";
  } else {
    impl_->takePhotoTimer->stop();
    CLOG(INFO) << "stop checking take photo flag";
  }
}

void BlackboardController::CheckCameraInsertEvent() {
  QMetaObject::invokeMethod(this, "UpdateCheckingTimer", Qt::QueuedConnection);
  QMetaObject::invokeMethod(this, "StartInsertCheckTimer", Qt::QueuedConnection);
}

void BlackboardController::CheckCameraRemoveEvent() {
  QMetaObject::invokeMethod(this, "UpdateCheckingTimer", Qt::QueuedConnection);
  QMetaObject::invokeMethod(this, "StartRemoveCheckTimer", Qt::QueuedConnection);
}
