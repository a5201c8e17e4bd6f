#include "core/gui/WidgetFactory.h"

#include <QCoreApplication>
#include <QThread>

#include <new>

#include "platform/log/Log.h"

namespace {

enum class Caller { kGuiThread, kOtherThread, kNoApplication };

Caller WhereCalled() {
  const QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) {
    return Caller::kNoApplication;
  }
  return QThread::currentThread() == application->thread() ? Caller::kGuiThread : Caller::kOtherThread;
}

// Runs on the GUI thread; a failed allocation gives null.
template <class Window, class... Args>
Window* Make(Args&&... args) {
  try {
    return new Window(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

BlackboardPictureWindow* MakeBlackboard(const std::vector<std::wstring>& fileNames) {
  BlackboardPictureWindow* window = Make<BlackboardPictureWindow>(fileNames);
  if (window != nullptr) {
    window->setAttribute(Qt::WA_DeleteOnClose);
  }
  return window;
}

}  // namespace

WidgetFactory::WidgetFactory() {
  qRegisterMetaType<PictureWindow**>("PictureWindow**");
  qRegisterMetaType<ScreenAnnotation**>("ScreenAnnotation**");
  qRegisterMetaType<HistoryPictureWindow**>("HistoryPictureWindow**");
  qRegisterMetaType<BlackboardPictureWindow**>("BlackboardPictureWindow**");
  qRegisterMetaType<std::vector<std::wstring>>("std::vector<std::wstring>");

  const Caller caller = WhereCalled();
  if (caller != Caller::kGuiThread) {
    CLOG(ERROR) << "WidgetFactory::Abort Not In Main Thread.";
  }
  // The blocking connections below would wait forever for a thread without an event loop.
  if (caller == Caller::kOtherThread) {
    moveToThread(QCoreApplication::instance()->thread());
  }

  connect(this, &WidgetFactory::MakePictureWindow, this, &WidgetFactory::OnMakePictureWindow,
          Qt::BlockingQueuedConnection);
  connect(this, &WidgetFactory::MakeScreenAnnotation, this, &WidgetFactory::OnMakeScreenAnnotation,
          Qt::BlockingQueuedConnection);
  connect(
      this, &WidgetFactory::MakeHistoryPictureWindow, this,
      [](HistoryPictureWindow** window, std::vector<std::wstring> fileNames) {
        *window = Make<HistoryPictureWindow>(fileNames);
      },
      Qt::BlockingQueuedConnection);
  connect(
      this, &WidgetFactory::MakeBlackboardPictureWindow, this,
      [](BlackboardPictureWindow** window, std::vector<std::wstring> fileNames) { *window = MakeBlackboard(fileNames); },
      Qt::BlockingQueuedConnection);
}

PictureWindow* WidgetFactory::CreatePictureWindow() {
  switch (WhereCalled()) {
    case Caller::kGuiThread:
      return Make<PictureWindow>();
    case Caller::kOtherThread: {
      PictureWindow* window = nullptr;
      emit MakePictureWindow(&window);
      return window;
    }
    case Caller::kNoApplication:
      break;
  }
  CLOG(ERROR) << "no application";
  return nullptr;
}

ScreenAnnotation* WidgetFactory::CreateScreenAnnotation() {
  switch (WhereCalled()) {
    case Caller::kGuiThread:
      return Make<ScreenAnnotation>();
    case Caller::kOtherThread: {
      ScreenAnnotation* window = nullptr;
      emit MakeScreenAnnotation(&window);
      return window;
    }
    case Caller::kNoApplication:
      break;
  }
  CLOG(ERROR) << "no application";
  return nullptr;
}

HistoryPictureWindow* WidgetFactory::CreateHistoryPictureWindow(const std::vector<std::wstring>& fileNames) {
  switch (WhereCalled()) {
    case Caller::kGuiThread:
      return Make<HistoryPictureWindow>(fileNames);
    case Caller::kOtherThread: {
      HistoryPictureWindow* window = nullptr;
      emit MakeHistoryPictureWindow(&window, fileNames);
      return window;
    }
    case Caller::kNoApplication:
      break;
  }
  CLOG(ERROR) << "no application";
  return nullptr;
}

BlackboardPictureWindow* WidgetFactory::CreateBlackboardPictureWindow(const std::vector<std::wstring>& fileNames) {
  switch (WhereCalled()) {
    case Caller::kGuiThread:
      return MakeBlackboard(fileNames);
    case Caller::kOtherThread: {
      BlackboardPictureWindow* window = nullptr;
      emit MakeBlackboardPictureWindow(&window, fileNames);
      return window;
    }
    case Caller::kNoApplication:
      break;
  }
  CLOG(ERROR) << "no application";
  return nullptr;
}

void WidgetFactory::OnMakePictureWindow(PictureWindow** window) { *window = Make<PictureWindow>(); }

void WidgetFactory::OnMakeScreenAnnotation(ScreenAnnotation** window) { *window = Make<ScreenAnnotation>(); }
