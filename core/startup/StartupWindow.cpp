#include "core/startup/StartupWindow.h"

#include <QMetaObject>

#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"

namespace {

// The window class by which the other programs find the main window.
constexpr char kWindowClass[] = "Qt5QWindowIcon";

}  // namespace

StartupWindow::StartupWindow() {
  setWindowTitle(QString::fromStdWString(CommonUtils::GetAppNameW()));
  resize(480, 320);
  const bool opened = endpoint_.Open(kWindowClass, CommonUtils::GetAppName(), [this](const platform::WindowMessage& message) {
    if (message.message == kShowMessage) {
      QMetaObject::invokeMethod(this, "onShowRequested", Qt::QueuedConnection);
    }
  });
  if (!opened) {
    CLOG(WARNING) << "the window's message endpoint cannot be opened";
  }
}

StartupWindow::~StartupWindow() {
  // The endpoint's thread queues calls to this window: it must end before the window goes.
  endpoint_.Close();
}

void StartupWindow::onShowRequested() {
  CLOG(INFO) << "another copy of the program asked for the window";
  showNormal();
  raise();
  activateWindow();
}
