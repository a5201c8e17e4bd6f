#include "mainwindow/ScreenLockWatcher.h"

#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

#include "platform/log/Log.h"
#include "platform/winmsg/WindowMessages.h"

namespace {

const char kLogind[] = "org.freedesktop.login1";
const char kSessionInterface[] = "org.freedesktop.login1.Session";
const char kLockedHint[] = "LockedHint";

}  // namespace

ScreenLockWatcher::ScreenLockWatcher(QObject* parent) : ScreenLockWatcher(QDBusConnection::systemBus(), parent) {}

ScreenLockWatcher::ScreenLockWatcher(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
  Watch();
}

void ScreenLockWatcher::Watch() {
  if (!bus_.isConnected()) {
    CLOG(INFO) << "no system bus; the screen lock is not followed";
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kLogind, "/org/freedesktop/login1",
                                                     "org.freedesktop.login1.Manager", "GetSessionByPID");
  call << static_cast<uint>(::getpid());
  const QDBusReply<QDBusObjectPath> session = bus_.call(call, QDBus::Block, 2000);
  if (!session.isValid()) {
    CLOG(INFO) << "no login session for this program (" << session.error().message().toStdString()
               << "); the screen lock is not followed";
    return;
  }
  const QString path = session.value().path();
  watching_ = bus_.connect(kLogind, path, "org.freedesktop.DBus.Properties", "PropertiesChanged", this,
                           SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
  CLOG(INFO) << "following the lock state of session " << path.toStdString() << (watching_ ? "" : " failed");
}

void ScreenLockWatcher::onPropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                            const QStringList&) {
  if (interfaceName != kSessionInterface) {
    return;
  }
  const auto hint = changed.find(kLockedHint);
  if (hint == changed.end() || hint->userType() != QMetaType::Bool) {
    return;
  }
  Deliver(hint->toBool());
}

void ScreenLockWatcher::Deliver(bool locked) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr) {
    return;
  }
  CLOG(INFO) << "the session is " << (locked ? "locked" : "unlocked");
  platform::WindowMessage message;
  message.message = kSessionChangeMessage;
  message.wParam = locked ? kSessionLocked : kSessionUnlocked;
  long result = 0;
  dispatcher->filterNativeEvent(QByteArrayLiteral("windows_generic_MSG"), &message, &result);
}
