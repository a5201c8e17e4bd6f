#include "platform/msgbox/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QThread>

#include <cstdlib>
#include <memory>
#include <mutex>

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
    ownApplication = std::make_unique<QApplication>(argc, argv);
  } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
             QThread::currentThread() != QCoreApplication::instance()->thread()) {
    CLOG(WARNING) << "a message box can only be shown by the GUI thread of a widget application";
    return QMessageBox::NoButton;
  }
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdWString(caption), QString::fromStdWString(text), buttons);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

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
  ShowQtBox(text, caption, QMessageBox::Ok);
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
  return ShowQtBox(text, caption, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void SetYesNoPresenter(YesNoPresenter replacement) {
  std::lock_guard<std::mutex> lock(messageBoxPresenterMutex);
  yesNoPresenter = std::move(replacement);
}

}  // namespace platform
