#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Follows the lock state of this program's login session (logind's "LockedHint" on the system bus)
// and hands each change to the application's native event filters as the session-change message
// 689, wParam 7 when the session locks and 8 when it unlocks, the way a window hears of it on the
// desktop the program was designed for. Without a bus, or outside a logind session, it logs once
// and stays quiet. GUI thread only.
class ScreenLockWatcher : public QObject {
  Q_OBJECT

 public:
  static constexpr unsigned kSessionChangeMessage = 689;
  static constexpr unsigned kSessionLocked = 7;
  static constexpr unsigned kSessionUnlocked = 8;

  explicit ScreenLockWatcher(QObject* parent = nullptr);
  ScreenLockWatcher(const QDBusConnection& bus, QObject* parent);

  // True once it follows a session.
  bool IsWatching() const { return watching_; }

 private slots:
  void onPropertiesChanged(const QString& interfaceName, const QVariantMap& changed, const QStringList& invalidated);

 private:
  void Watch();
  static void Deliver(bool locked);

  QDBusConnection bus_;
  bool watching_ = false;
};
