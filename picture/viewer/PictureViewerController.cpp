#include "picture/viewer/PictureViewerController.h"

#include <QThread>

#include <mutex>
#include <utility>

#include "core/gui/GuiThreadCall.h"
#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "picture/decoding/ThumbnailCache.h"
#include "picture/viewer/HistoryPictureWindow.h"
#include "picture/viewer/PicturePresenterTools.h"
#include "picture/viewer/PictureWindow.h"
#include "platform/log/Log.h"

namespace {

using Guard = std::lock_guard<boost::recursive_mutex>;

bool IsPenKind(int kind) { return kind == 1 || kind == 2; }

}  // namespace

PictureViewerController::PictureViewerController() { qRegisterMetaType<std::wstring>("std::wstring"); }

bool PictureViewerController::InitMultiPicture(const std::string& layout, unsigned color, unsigned width,
                                               bool retain) {
  Guard guard(lock_);
  DestroyPictureWindows();
  PictureWindow* window = nullptr;
  GuiThreadCall::RunToEnd("picture window",
                          [&window] { window = Singleton<WidgetFactory>::Instance()->CreatePictureWindow(); });
  if (window == nullptr) {
    CLOG(ERROR) << "the picture window could not be made";
    return false;
  }
  ConnectPictureWindow(window);
  penBacklog_.Reset();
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
  // The window takes each pen event off the backlog as it draws it.
  connect(this, &PictureViewerController::annotationDown, window, [this, window](int x, int y) {
    penBacklog_.Taken();
    window->OnAnnotationDown(x, y);
  });
  connect(this, &PictureViewerController::annotationUp, window, [this, window](int x, int y) {
    penBacklog_.Taken();
    window->OnAnnotationUp(x, y);
  });
  connect(this, &PictureViewerController::annotationMove, window, [this, window](int x, int y) {
    penBacklog_.Taken();
    window->OnAnnotationMove(x, y);
  });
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
}

PictureViewerController::HistoryPage PictureViewerController::InitHistoryPictureViewer(
    const std::vector<std::wstring>& fileNames, unsigned position, unsigned color, unsigned width, bool retain) {
  HistoryPage page;
  if (fileNames.empty()) {
    CLOG(WARNING) << "receive open history picture viewer request with empty file queue";
    return page;
  }
  DestroyPictureWindows();
  Guard guard(lock_);
  // Made, joined and shown in one go on the GUI thread.
  GuiThreadCall::RunToEnd("history picture window", [&] {
    HistoryPictureWindow* window = Singleton<WidgetFactory>::Instance()->CreateHistoryPictureWindow(fileNames);
    if (window == nullptr) {
      CLOG(ERROR) << "the history picture window could not be made";
      return;
    }
    ConnectPictureWindow(window);
    penBacklog_.Reset();
    historyWindow_.store(window);
    std::wstring path;
    const unsigned request = window->Init(position, color, width, retain, path);
    page = {window, request, position, std::move(path)};
  });
  return page;
}

PictureViewerController::HistoryPage PictureViewerController::SetHistoryPictureWindowPosition(unsigned position) {
  Guard guard(lock_);
  HistoryPage page;
  HistoryPictureWindow* window = historyWindow_.load();
  if (window == nullptr) {
    return page;
  }
  // Still the controller's in each call: a window put away meanwhile is deleted on this thread
  // only later.
  GuiThreadCall::RunToEnd("history picture position", [&] {
    if (historyWindow_.load() == window) {
      std::wstring path;
      const unsigned request = window->AskPosition(position, path);
      page = {window, request, position, std::move(path)};
      window->OnHidePreview();
    }
  });
  return page;
}

bool PictureViewerController::ShowHistoryPicture(const HistoryPage& page, PictureDecoder::Photo photo) {
  Guard guard(lock_);
  bool shown = false;
  GuiThreadCall::RunToEnd("history picture", [&] {
    if (historyWindow_.load() == page.window) {
      shown = page.window->ShowAsked(page.request, page.position, photo).value_or(false);
    }
  });
  return shown;
}

PictureWindow* PictureViewerController::GetActivePictureWindow() const {
  PictureWindow* picture = pictureWindow_.load();
  PictureWindow* history = historyWindow_.load();
  if (picture != nullptr && history != nullptr) {
    return nullptr;
  }
  return picture != nullptr ? picture : history;
}

bool PictureViewerController::ShowGridCell(unsigned position) {
  Guard guard(lock_);
  PictureWindow* window = pictureWindow_.load();
  bool shown = false;
  if (window != nullptr) {
    GuiThreadCall::RunToEnd("picture cell",
                            [&] { shown = pictureWindow_.load() == window && window->ShowGridCell(position); });
  }
  return shown;
}

bool PictureViewerController::SetPicture(unsigned position, const std::wstring& path, PictureDecoder::Photo photo) {
  Guard guard(lock_);
  PictureWindow* window = pictureWindow_.load();
  bool shown = false;
  if (window != nullptr) {
    GuiThreadCall::RunToEnd("picture", [&] {
      shown = pictureWindow_.load() == window && window->PlacePicture(position, path, photo);
    });
  }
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
  PicturePresenterTools::Bound().showScreenAnnotation();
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

void PictureViewerController::AnnotationDown(int kind, int x, int y) { SendPen(PenBacklog::Event::kDown, kind, x, y); }

void PictureViewerController::AnnotationMove(int kind, int x, int y) { SendPen(PenBacklog::Event::kMove, kind, x, y); }

void PictureViewerController::AnnotationUp(int kind, int x, int y) { SendPen(PenBacklog::Event::kUp, kind, x, y); }

void PictureViewerController::SendPen(PenBacklog::Event event, int kind, int x, int y) {
  Guard guard(lock_);
  if (!IsPenKind(kind) || !penBacklog_.Admit(event)) {
    return;
  }
  switch (event) {
    case PenBacklog::Event::kDown:
      emit annotationDown(x, y);
      break;
    case PenBacklog::Event::kMove:
      emit annotationMove(x, y);
      break;
    case PenBacklog::Event::kUp:
      emit annotationUp(x, y);
      break;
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
  // Whichever window is open hands its pictures over: the history window as the picture window.
  PictureWindow* window = GetActivePictureWindow();
  if (window != nullptr) {
    GuiThreadCall::Run("pictures for the whiteboard program", [&] {
      if (GetActivePictureWindow() == window) {
        window->OnGetPictureInsertToVN(pictures);
      }
    });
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

void PictureViewerController::HideScreenAnnotation() { PicturePresenterTools::Bound().hideScreenAnnotation(); }

void PictureViewerController::ShowScreenAnnotation() { PicturePresenterTools::Bound().showScreenAnnotation(); }
