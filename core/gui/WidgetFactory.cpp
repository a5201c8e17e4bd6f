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

// Runs on the GUI thread; a failed allocation, or no maker, gives null.
template <class Window, class... Args>
Window* Make(const std::function<Window*(Args...)>& maker, const char* name, Args... args) {
  if (!maker) {
    CLOG(ERROR) << "no maker for the " << name;
    return nullptr;
  }
  try {
    return maker(args...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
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
      [this](HistoryPictureWindow** window, std::vector<std::wstring> fileNames) { *window = MakeHistory(fileNames); },
      Qt::BlockingQueuedConnection);
  connect(
      this, &WidgetFactory::MakeBlackboardPictureWindow, this,
      [this](BlackboardPictureWindow** window, std::vector<std::wstring> fileNames) {
        *window = MakeBlackboard(fileNames);
      },
      Qt::BlockingQueuedConnection);
}

PictureWindow* WidgetFactory::CreatePictureWindow() {
  switch (WhereCalled()) {
    case Caller::kGuiThread:
      return MakePicture();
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
      return MakeAnnotation();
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
      return MakeHistory(fileNames);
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

void WidgetFactory::OnMakePictureWindow(PictureWindow** window) { *window = MakePicture(); }

void WidgetFactory::OnMakeScreenAnnotation(ScreenAnnotation** window) { *window = MakeAnnotation(); }

void WidgetFactory::SetWindowMakers(WindowMakers makers) { makers_ = std::move(makers); }

PictureWindow* WidgetFactory::MakePicture() { return Make(makers_.pictureWindow, "picture window"); }

ScreenAnnotation* WidgetFactory::MakeAnnotation() { return Make(makers_.screenAnnotation, "screen annotation"); }

HistoryPictureWindow* WidgetFactory::MakeHistory(const std::vector<std::wstring>& fileNames) {
  return Make<HistoryPictureWindow, const std::vector<std::wstring>&>(makers_.historyPictureWindow,
                                                                      "history picture window", fileNames);
}

BlackboardPictureWindow* WidgetFactory::MakeBlackboard(const std::vector<std::wstring>& fileNames) {
  return Make<BlackboardPictureWindow, const std::vector<std::wstring>&>(makers_.blackboardPictureWindow,
                                                                         "blackboard picture window", fileNames);
}
