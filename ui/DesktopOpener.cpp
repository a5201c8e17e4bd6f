#include "ui/DesktopOpener.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include "platform/log/Log.h"
#include "platform/shellopen/ShellOpener.h"
#include "ui/InfoMessageBox.h"

void DesktopOpener::OpenWebPage(const QString& address, QWidget* parent) {
  Open(address, tr("The web page cannot be opened. Please open %1 in a web browser.").arg(address), parent);
}

void DesktopOpener::OpenFolder(const QString& folder, QWidget* parent) {
  Open(folder, tr("The folder %1 cannot be opened. Please open it in a file manager.").arg(folder), parent);
}

void DesktopOpener::NetworkSettingsOpened(bool opened, QWidget* parent) {
  if (!opened) {
    Tell(tr("The network settings cannot be opened. Please open them in the desktop's settings."), parent);
  }
}

void DesktopOpener::Open(const QString& target, const QString& failure, QWidget* parent) {
  QPointer<QWidget> guard(parent);
  // The opener's end is heard on a thread of its own; the teacher is told on the GUI thread, as
  // long as the program still runs.
  const auto failed = [guard, failure] {
    QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr) {
      QMetaObject::invokeMethod(application, [guard, failure] { Tell(failure, guard.data()); }, Qt::QueuedConnection);
    }
  };
  if (platform::ShellOpener::Open(target.toStdString(), failed) != 0) {
    Tell(failure, parent);
  }
}

void DesktopOpener::Tell(const QString& text, QWidget* parent) {
  CLOG(WARNING) << text.toStdString();
  ShowInfoMessageBox(QStringLiteral("Corvane"), text, parent);
}
