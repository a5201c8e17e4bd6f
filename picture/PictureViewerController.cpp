#include "picture/PictureViewerController.h"

#include <QThread>

#include <mutex>
#include <utility>

#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "picture/HistoryPictureWindow.h"
#include "picture/PictureWindow.h"
#include "picture/ThumbnailCache.h"
#include "platform/log/Log.h"
#include "presenter/AnnotationController.h"

namespace {

using Guard = std::lock_guard<boost::recursive_mutex>;

bool IsPenKind(int kind) { return kind == 1 || kind == 2; }

}  // namespace

PictureViewerController::PictureViewerController() { qRegisterMetaType<std::wstring>("std::wstring"); }

bool PictureViewerController::InitMultiPicture(const std::string& layout, unsigned color, unsigned width,
                                               bool retain) {
  Guard guard(lock_);
  DestroyPictureWindows();
  PictureWindow* window = Singleton<WidgetFactory>::Instance()->CreatePictureWindow();
  if (window == nullptr) {
    CLOG(ERROR) << "the picture window could not be made";
    return true;
  }
  ConnectPictureWindow(window);
  pictureWindow_.store(window);
  emit initMultiPicture(QByteArray(layout.data(), static_cast<int>(layout.size())), color, width, retain);
  return true;
}

void PictureViewerController::ConnectPictureWindow(PictureWindow* window) {
  connect(this, &PictureViewerController::initMultiPicture, window, &PictureWindow::InitMultiPicture);
  connect(this, &PictureViewerController::openFullPicture, window, &PictureWindow::OnOpenFullPicture);
  connect(this, &PictureViewerController::closeFullPictureViewer, window, &PictureWindow::OnCloseFullPicture);
  connect(this, &PictureViewerController::moveMagnifyPosition, window, &PictureWindow::OnMoveMagnifyPosition);
  connect(this, &PictureViewerController::rotatePicture, window, &PictureWindow::OnRotatePicture);
  connect(this, &PictureViewerController::page, window, &PictureWindow::OnPage);
  connect(this, &PictureViewerController::setPrice, window, &PictureWindow::OnSetPrice);
  connect(this, &PictureViewerController::annotationDown, window, &PictureWindow::OnAnnotationDown);
  connect(this, &PictureViewerController::annotationUp, window, &PictureWindow::OnAnnotationUp);
  connect(this, &PictureViewerController::annotationMove, window, &PictureWindow::OnAnnotationMove);
  connect(this, &PictureViewerController::annotationEnable, window, &PictureWindow::OnAnnotationEnable);
  connect(this, &PictureViewerController::annotationColor, window, &PictureWindow::OnAnnotationColorChanged);
  connect(this, &PictureViewerController::annotationUndoRedo, window, &PictureWindow::OnAnnotationUndoRedo);
  connect(this, &PictureViewerController::annotationClear, window, &PictureWindow::OnClearAnnotation);
  connect(this, &PictureViewerController::vnstateChanged, window, &PictureWindow::OnVnStateChanged);
  connect(this, &PictureViewerController::minimize, window, &QWidget::showMinimized);
  connect(window, &PictureWindow::Shown, this, &PictureViewerController::HideScreenAnnotation, Qt::DirectConnection);
  connect(window, &PictureWindow::Minimized, this, &PictureViewerController::ShowScreenAnnotation,
          Qt::DirectConnection);
  connect(window, &PictureWindow::Closed, this, &PictureViewerController::ShowScreenAnnotation, Qt::DirectConnection);
  const Qt::ConnectionType answered =
      window->thread() != QThread::currentThread() ? Qt::BlockingQueuedConnection : Qt::AutoConnection;
  connect(
      this, &PictureViewerController::setPicture, window,
      [window](unsigned position, std::wstring filePath, int angle, bool* shown) {
        const bool set = window->SetPicture(position, std::move(filePath), angle);
        if (shown != nullptr) {
          *shown = set;
        }
      },
      answered);
  connect(this, &PictureViewerController::getPicturesInsertToVN, window, &PictureWindow::OnGetPictureInsertToVN,
          answered);
}

bool PictureViewerController::InitHistoryPictureViewer(const std::vector<std::wstring>& fileNames, unsigned position,
                                                       unsigned color, unsigned width, bool retain) {
  if (fileNames.empty()) {
    CLOG(WARNING) << "receive open history picture viewer request with empty file queue";
    return false;
  }
  DestroyPictureWindows();
  Guard guard(lock_);
  HistoryPictureWindow* window = Singleton<WidgetFactory>::Instance()->CreateHistoryPictureWindow(fileNames);
  if (window == nullptr) {
    CLOG(ERROR) << "the history picture window could not be made";
    return false;
  }
  ConnectHistoryPictureWindow(window);
  historyWindow_.store(window);
  bool ok = false;
  emit initHistoryPictureWindow(position, color, width, retain, &ok);
  return ok;
}

void PictureViewerController::ConnectHistoryPictureWindow(HistoryPictureWindow* window) {
  ConnectPictureWindow(window);
  const Qt::ConnectionType answered =
      window->thread() != QThread::currentThread() ? Qt::BlockingQueuedConnection : Qt::AutoConnection;
  connect(this, &PictureViewerController::initHistoryPictureWindow, window, &HistoryPictureWindow::Init, answered);
  connect(this, &PictureViewerController::setHistoryPictureWindowPosition, window, &HistoryPictureWindow::SetPosition,
          answered);
  connect(this, &PictureViewerController::setHistoryPictureWindowPosition, window, &PictureWindow::OnHidePreview);
}

bool PictureViewerController::SetHistoryPictureWindowPosition(unsigned position) {
  Guard guard(lock_);
  bool result = false;
  emit setHistoryPictureWindowPosition(position, &result);
  return result;
}

PictureWindow* PictureViewerController::GetActivePictureWindow() const {
  PictureWindow* picture = pictureWindow_.load();
  PictureWindow* history = historyWindow_.load();
  if (picture != nullptr && history != nullptr) {
    return nullptr;
  }
  return picture != nullptr ? picture : history;
}

bool PictureViewerController::SetPicture(unsigned position, const std::wstring& path) {
  Guard guard(lock_);
  if (pictureWindow_.load() == nullptr) {
    return false;
  }
  bool shown = false;
  emit setPicture(position, path, 0, &shown);
  return shown;
}

bool PictureViewerController::OpenFullPicture(unsigned position) {
  Guard guard(lock_);
  if (pictureWindow_.load() == nullptr) {
    return false;
  }
  emit openFullPicture(position);
  return true;
}

void PictureViewerController::CloseFullPictureViewer() {
  Guard guard(lock_);
  CLOG(INFO) << "CloseFullPictureViewer";
  emit closeFullPictureViewer();
}

void PictureViewerController::ClosePictureViewer() {
  DestroyPictureWindows();
  Singleton<AnnotationController>::Instance()->ShowAnnotation();
}

void PictureViewerController::MoveMagnifyPosition(float ratio, int x, int y) {
  Guard guard(lock_);
  emit moveMagnifyPosition(ratio, x, y);
}

void PictureViewerController::Page(unsigned position) {
  Guard guard(lock_);
  emit page(position);
}

void PictureViewerController::RotatePicture(unsigned position, int angle) {
  Guard guard(lock_);
  emit rotatePicture(position, angle);
}

void PictureViewerController::SetPrice(unsigned position, int medal) {
  Guard guard(lock_);
  emit setPrice(position, medal);
}

void PictureViewerController::AnnotationEnable(int kind, unsigned color, bool enable) {
  Guard guard(lock_);
  if (IsPenKind(kind)) {
    emit annotationEnable(enable, color);
  }
}

void PictureViewerController::AnnotationDown(int kind, int x, int y) {
  Guard guard(lock_);
  if (IsPenKind(kind)) {
    emit annotationDown(x, y);
  }
}

void PictureViewerController::AnnotationMove(int kind, int x, int y) {
  Guard guard(lock_);
  if (IsPenKind(kind)) {
    emit annotationMove(x, y);
  }
}

void PictureViewerController::AnnotationUp(int kind, int x, int y) {
  Guard guard(lock_);
  if (IsPenKind(kind)) {
    emit annotationUp(x, y);
  }
}

bool PictureViewerController::AnnotationColor(unsigned color) {
  Guard guard(lock_);
  emit annotationColor(color);
  return true;
}

bool PictureViewerController::AnnotationUndoRedo(int step) {
  Guard guard(lock_);
  emit annotationUndoRedo(step);
  return true;
}

bool PictureViewerController::AnnotationClear() {
  Guard guard(lock_);
  emit annotationClear();
  return true;
}

std::vector<std::wstring> PictureViewerController::GetPicturesInsertToVN() {
  std::vector<std::wstring> pictures;
  Guard guard(lock_);
  if (pictureWindow_.load() != nullptr) {
    emit getPicturesInsertToVN(pictures);
  }
  return pictures;
}

void PictureViewerController::DestroyPictureWindows() {
  DestroyWindow(pictureWindow_.exchange(nullptr));
  DestroyWindow(historyWindow_.exchange(nullptr));
}

void PictureViewerController::DestroyWindow(PictureWindow* window) {
  if (window == nullptr) {
    return;
  }
  disconnect(this, nullptr, window, nullptr);
  if (window->thread() != QThread::currentThread()) {
    window->deleteLater();
  } else {
    delete window;
  }
}

void PictureViewerController::ClearThumbnailCache() {
  CLOG(INFO) << "clearing the preview thumbnails";
  Singleton<ThumbnailCache>::Instance()->Clear();
}

void PictureViewerController::SetVnState(int state) { emit vnstateChanged(state); }

void PictureViewerController::HideScreenAnnotation() { Singleton<AnnotationController>::Instance()->HideAnnotation(); }

void PictureViewerController::ShowScreenAnnotation() { Singleton<AnnotationController>::Instance()->ShowAnnotation(); }
