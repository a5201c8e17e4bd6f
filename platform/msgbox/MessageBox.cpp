#include "platform/msgbox/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/log/Log.h"

namespace platform {
namespace {

std::mutex messageBoxPresenterMutex;
MessageBoxPresenter messageBoxPresenter;
YesNoPresenter yesNoPresenter;

bool HasDisplay() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      return true;
    }
  }
  return false;
}

// The button the user pressed, or QMessageBox::NoButton when no box could be shown.
QMessageBox::StandardButton ShowQtBox(const std::wstring& text, const std::wstring& caption,
                                      QMessageBox::StandardButtons buttons) {
  // Before start-up has made the application, a short-lived one carries the box; it is gone again
  // before start-up makes its own.
  std::unique_ptr<QApplication> ownApplication;
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "Corvane";
    static char* argv[] = {name, nullptr};
    // A box draws on raster surfaces: Qt's X platform then leaves OpenGL, and Mesa's driver with
    // its compiler, out of the program that shows it.
    QApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    ownApplication = std::make_unique<QApplication>(argc, argv);
  } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
             QThread::currentThread() != QCoreApplication::instance()->thread()) {
    CLOG(WARNING) << "a message box can only be shown by the GUI thread of a widget application";
    return QMessageBox::NoButton;
  }
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdWString(caption), QString::fromStdWString(text), buttons);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

// One box that the box thread is to show, and its answer.
struct BoxRequest {
  std::wstring text;
  std::wstring caption;
  QMessageBox::StandardButtons buttons;
  std::promise<QMessageBox::StandardButton> pressed;
};

// The boxes waiting for the box thread. Made once and never freed: the thread waits on it until
// the process ends.
struct BoxQueue {
  std::mutex mutex;
  std::condition_variable added;
  std::deque<std::shared_ptr<BoxRequest>> requests;
  std::thread::id thread;
};

std::atomic<BoxQueue*> boxQueue{nullptr};

void RunBoxThread(BoxQueue* queue) {
  for (;;) {
    std::shared_ptr<BoxRequest> request;
    {
      std::unique_lock<std::mutex> lock(queue->mutex);
      queue->added.wait(lock, [queue] { return !queue->requests.empty(); });
      request = queue->requests.front();
      queue->requests.pop_front();
    }
    request->pressed.set_value(ShowQtBox(request->text, request->caption, request->buttons));
  }
}

// Shows the box on the box thread when the program has one, else on the calling thread.
QMessageBox::StandardButton ShowBox(const std::wstring& text, const std::wstring& caption,
                                    QMessageBox::StandardButtons buttons) {
  BoxQueue* queue = boxQueue.load();
  if (queue == nullptr || std::this_thread::get_id() == queue->thread) {
    return ShowQtBox(text, caption, buttons);
  }
  auto request = std::make_shared<BoxRequest>();
  request->text = text;
  request->caption = caption;
  request->buttons = buttons;
  std::future<QMessageBox::StandardButton> pressed = request->pressed.get_future();
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->requests.push_back(request);
  }
  queue->added.notify_one();
  return pressed.get();
}

}  // namespace

void ShowMessageBoxesOnOwnThread() {
  if (boxQueue.load() != nullptr) {
    return;
  }
  auto* queue = new BoxQueue();
  std::thread thread(&RunBoxThread, queue);
  queue->thread = thread.get_id();
  thread.detach();
  boxQueue.store(queue);
}

void MessageBoxW(const std::wstring& text, const std::wstring& caption) {
  CLOG(INFO) << "message box: " << QString::fromStdWString(text).toStdString();
  MessageBoxPresenter current;
  {
    std::lock_guard<std::mutex> lock(messageBoxPresenterMutex);
    current = messageBoxPresenter;
  }
  if (current) {
    current(text, caption);
    return;
  }
  if (!HasDisplay()) {
    CLOG(WARNING) << "no display to show the message box on";
    return;
  }
  ShowBox(text, caption, QMessageBox::Ok);
}

void SetMessageBoxPresenter(MessageBoxPresenter replacement) {
  std::lock_guard<std::mutex> lock(messageBoxPresenterMutex);
  messageBoxPresenter = std::move(replacement);
}

bool MessageBoxYesNo(const std::wstring& text, const std::wstring& caption) {
  CLOG(INFO) << "question box: " << QString::fromStdWString(text).toStdString();
  YesNoPresenter current;
  {
    std::lock_guard<std::mutex> lock(messageBoxPresenterMutex);
    current = yesNoPresenter;
  }
  if (current) {
    return current(text, caption);
  }
  if (!HasDisplay()) {
    CLOG(WARNING) << "no display to ask the question on; taken as No";
    return false;
  }
  return ShowBox(text, caption, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void SetYesNoPresenter(YesNoPresenter replacement) {
  std::lock_guard<std::mutex> lock(messageBoxPresenterMutex);
  yesNoPresenter = std::move(replacement);
}

}  // namespace platform
