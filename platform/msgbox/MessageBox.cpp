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

std::mutex presenterMutex;
MessageBoxPresenter presenter;

bool HasDisplay() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      return true;
    }
  }
  return false;
}

void ShowQtBox(const std::wstring& text, const std::wstring& caption) {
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
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdWString(caption), QString::fromStdWString(text),
                  QMessageBox::Ok);
  box.exec();
}

}  // namespace

void MessageBoxW(const std::wstring& text, const std::wstring& caption) {
  CLOG(INFO) << "message box: " << QString::fromStdWString(text).toStdString();
  MessageBoxPresenter current;
  {
    std::lock_guard<std::mutex> lock(presenterMutex);
    current = presenter;
  }
  if (current) {
    current(text, caption);
    return;
  }
  if (!HasDisplay()) {
    CLOG(WARNING) << "no display to show the message box on";
    return;
  }
  ShowQtBox(text, caption);
}

void SetMessageBoxPresenter(MessageBoxPresenter replacement) {
  std::lock_guard<std::mutex> lock(presenterMutex);
  presenter = std::move(replacement);
}

}  // namespace platform
