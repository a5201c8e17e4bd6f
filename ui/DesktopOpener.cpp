#include "ui/DesktopOpener.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include "platform/log/Log.h"
#include "platform/shellopen/ShellOpener.h"
#include "ui/InfoMessageBox.h"

void DesktopOpener::OpenWebPage(const QString& address, QWidget* parent) {
  Open(address, tr("The web page cannot be opened. Please open this address in a web browser:"), parent);
}

void DesktopOpener::OpenFolder(const QString& folder, QWidget* parent) {
  Open(folder, tr("The folder cannot be opened. Please open it in a file manager:"), parent);
}

void DesktopOpener::NetworkSettingsOpened(bool opened, QWidget* parent) {
  if (!opened) {
    Tell(tr("The network settings cannot be opened. Please open them in the desktop's settings."), QString(), parent);
  }
}

void DesktopOpener::Open(const QString& target, const QString& failure, QWidget* parent) {
  QPointer<QWidget> guard(parent);
  // The opener's end is heard on a thread of its own; the teacher is told on the GUI thread, as
  // long as the program still runs.
  const auto failed = [guard, failure, target] {
    QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr) {
      QMetaObject::invokeMethod(
          application, [guard, failure, target] { Tell(failure, target, guard.data()); }, Qt::QueuedConnection);
    }
  };
  if (platform::ShellOpener::Open(target.toStdString(), failed) != 0) {
    Tell(failure, target, parent);
  }
}

void DesktopOpener::Tell(const QString& text, const QString& address, QWidget* parent) {
  CLOG(WARNING) << text.toStdString() << (address.isEmpty() ? "" : " ") << address.toStdString();
  ShowInfoMessageBox(QStringLiteral("Corvane"), text, address, parent);
}
