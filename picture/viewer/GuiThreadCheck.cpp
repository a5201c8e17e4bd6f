#include "picture/viewer/GuiThreadCheck.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/log/Log.h"

void AssertInGUIThread(const char* function) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr || QThread::currentThread() != application->thread()) {
    LOG(ERROR) << function << " WindowTemplate::AbortNotInLoopThread";
  }
}
