#include "picture/blackboard/BlackboardPictureViewerController.h"

#include <QThread>

#include <mutex>

#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "picture/blackboard/BlackboardPictureWindow.h"
#include "platform/log/Log.h"

namespace {

using Guard = std::lock_guard<boost::recursive_mutex>;

constexpr unsigned kBoardPenColor = 0;
constexpr unsigned kBoardPenWidth = 6;
constexpr int kUploadFailedDisplay = 3;

}  // namespace

BlackboardPictureViewerController::BlackboardPictureViewerController() {
  qRegisterMetaType<std::wstring>("std::wstring");
  qRegisterMetaType<CoursewareInfo>("CoursewareInfo");
  qRegisterMetaType<VnUploadState>("VnUploadState");
}

bool BlackboardPictureViewerController::EnsureWindow() {
  if (GetActivePictureWindow() != nullptr) {
    return true;
  }
  BlackboardPictureWindow* window = Singleton<WidgetFactory>::Instance()->CreateBlackboardPictureWindow(pictures_);
  if (window == nullptr) {
    CLOG(ERROR) << "the blackboard picture window could not be made";
    return false;
  }
  {
    std::lock_guard<std::mutex> pointer(windowMutex_);
    window_ = window;
  }
  ConnectPictureWindow(window);
  bool ok = true;
  emit initBlackboardPictureWindow(kBoardPenColor, kBoardPenWidth, &ok);
  return ok;
}

void BlackboardPictureViewerController::ConnectPictureWindow(BlackboardPictureWindow* window) {
  const Qt::ConnectionType answered =
      window->thread() != QThread::currentThread() ? Qt::BlockingQueuedConnection : Qt::AutoConnection;
  connect(this, &BlackboardPictureViewerController::initBlackboardPictureWindow, window,
          &BlackboardPictureWindow::Init, answered);
  connect(this, &BlackboardPictureViewerController::insertToBlackboardPictureViewer, window,
          &BlackboardPictureWindow::InsertPicture, answered);
  connect(this, &BlackboardPictureViewerController::showLoadingPage, window, &PictureWindow::ShowLoadingPage);
  connect(this, &BlackboardPictureViewerController::setProgress, window, &PictureWindow::OnSetLoadingProgress);
  connect(this, &BlackboardPictureViewerController::vnstateChanged, window, &PictureWindow::OnVnStateChanged);
  connect(this, &BlackboardPictureViewerController::coursewareUploadSupportChanged, window,
          &BlackboardPictureWindow::OnCoursewareSupportChanged);
  connect(this, &BlackboardPictureViewerController::coursewareInfoReceived, window,
          &BlackboardPictureWindow::OnReceiveCouresewareInfo);
  connect(this, &BlackboardPictureViewerController::vnUploadStateChanged, window,
          &BlackboardPictureWindow::OnReceiveUploadStateChanged);
  connect(this, &BlackboardPictureViewerController::showBlackboardToast, window,
          &BlackboardPictureWindow::OnShowUploadMessageBox);
  connect(window, &BlackboardPictureWindow::ShowToast, this, &BlackboardPictureViewerController::OnReceiveShowToast);
}

bool BlackboardPictureViewerController::InsertPicture(const std::wstring& path) {
  Guard guard(lock_);
  if (!EnsureWindow()) {
    CLOG(WARNING) << "the board photo is not shown";
    return false;
  }
  emit insertToBlackboardPictureViewer(path);
  pictures_.insert(pictures_.begin(), path);
  return true;
}

bool BlackboardPictureViewerController::ShowLoading() {
  Guard guard(lock_);
  if (!EnsureWindow()) {
    return false;
  }
  emit showLoadingPage();
  return true;
}

void BlackboardPictureViewerController::SetProgress(int percent) { emit setProgress(percent); }

BlackboardPictureWindow* BlackboardPictureViewerController::GetPictureWindow() {
  Guard guard(lock_);
  return GetActivePictureWindow();
}

BlackboardPictureWindow* BlackboardPictureViewerController::GetActivePictureWindow() const {
  std::lock_guard<std::mutex> pointer(windowMutex_);
  return window_.data();
}

std::vector<std::wstring> BlackboardPictureViewerController::Pictures() {
  Guard guard(lock_);
  return pictures_;
}

void BlackboardPictureViewerController::SetVnState(int state) { emit vnstateChanged(state); }

void BlackboardPictureViewerController::SetCoursewareUploadSupport(bool supported) {
  emit coursewareUploadSupportChanged(supported);
}

void BlackboardPictureViewerController::ReceiveCoursewareInfo(const CoursewareInfo& info) {
  emit coursewareInfoReceived(info);
}

void BlackboardPictureViewerController::SetUploadState(const std::wstring& path, int state) {
  uploadStates_[path] = state;
}

void BlackboardPictureViewerController::OnReceiveUploadStateChanged(VnUploadState state) {
  uploadStates_[state.picturePath] = state.state == 5 || state.state == 6 ? kUploadFailedDisplay : state.state;
  emit vnUploadStateChanged(state);
}

void BlackboardPictureViewerController::OnReceiveShowToast() { emit showBlackboardToast(); }
