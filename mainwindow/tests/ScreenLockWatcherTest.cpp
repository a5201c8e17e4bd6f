#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QThread>

#include <utility>
#include <vector>

#include "tests/support/OffscreenApp.h"
#include "mainwindow/ScreenLockWatcher.h"
#include "platform/winmsg/WindowMessages.h"

using corvane::test::OffscreenApp;
using corvane::test::PumpUntil;

namespace {

const char kSessionPath[] = "/org/freedesktop/login1/session/_31";

// logind's manager as far as the watcher asks it: every process belongs to one session.
class FakeLogind : public QDBusVirtualObject {
 public:
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != "GetSessionByPID") {
      return false;
    }
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(kSessionPath))));
    return true;
  }
  QString introspect(const QString&) const override { return QString(); }
};

// The session-change messages that reach the application's native event filters.
class MessageRecorder : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override {
    const auto* msg = static_cast<const platform::WindowMessage*>(message);
    if (eventType == "windows_generic_MSG" && msg->message == ScreenLockWatcher::kSessionChangeMessage) {
      seen.push_back(msg->wParam);
    }
    return false;
  }
  std::vector<uint64_t> seen;
};

// A private message bus (a session-type dbus-daemon) standing in for the system bus.
class ScreenLockWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApp();
    daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(daemon_.waitForStarted());
    ASSERT_TRUE(PumpUntil([&] { return daemon_.canReadLine() || daemon_.state() == QProcess::NotRunning; }));
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    ASSERT_FALSE(address_.isEmpty());
    QCoreApplication::instance()->installNativeEventFilter(&recorder_);
  }

  void TearDown() override {
    QCoreApplication::instance()->removeNativeEventFilter(&recorder_);
    if (logindThread_.isRunning()) {
      logindThread_.quit();
      logindThread_.wait();
    }
    QDBusConnection::disconnectFromBus("logind");
    QDBusConnection::disconnectFromBus("watcher");
    daemon_.kill();
    daemon_.waitForFinished();
  }

  // Puts the fake logind on the bus; it answers from its own thread, as the watcher's call blocks.
  void StartLogind() {
    logind_.moveToThread(&logindThread_);
    logindThread_.start();
    QDBusConnection bus = QDBusConnection::connectToBus(address_, "logind");
    ASSERT_TRUE(bus.registerVirtualObject("/org/freedesktop/login1", &logind_));
    ASSERT_TRUE(bus.registerService("org.freedesktop.login1"));
  }

  static void EmitChange(const QString& interfaceName, const QVariantMap& changed) {
    QDBusMessage signal =
        QDBusMessage::createSignal(kSessionPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
    signal << interfaceName << changed << QStringList();
    QDBusConnection(QStringLiteral("logind")).send(signal);
  }

  QDBusConnection WatcherBus() const { return QDBusConnection::connectToBus(address_, "watcher"); }

  QProcess daemon_;
  QString address_;
  QThread logindThread_;
  FakeLogind logind_;
  MessageRecorder recorder_;
};

TEST_F(ScreenLockWatcherTest, LockedHintChangesBecomeSessionChangeMessages) {
  StartLogind();
  ScreenLockWatcher watcher(WatcherBus(), nullptr);
  ASSERT_TRUE(watcher.IsWatching());

  struct Case {
    const char* name;
    QString interfaceName;
    QVariantMap changed;
    std::vector<uint64_t> expected;
  };
  const QString session = "org.freedesktop.login1.Session";
  const std::vector<Case> cases = {
      {"locked", session, {{"LockedHint", true}}, {7}},
      {"unlocked", session, {{"LockedHint", false}}, {8}},
      {"locked beside another property", session, {{"IdleHint", true}, {"LockedHint", true}}, {7}},
      {"another property only", session, {{"IdleHint", true}}, {}},
      {"another interface", "org.freedesktop.login1.User", {{"LockedHint", true}}, {}},
      {"not a boolean", session, {{"LockedHint", "yes"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.seen.clear();
    EmitChange(c.interfaceName, c.changed);
    // An unlock afterwards marks where this case's messages end.
    EmitChange(session, {{"LockedHint", false}});
    std::vector<uint64_t> expected = c.expected;
    expected.push_back(ScreenLockWatcher::kSessionUnlocked);
    ASSERT_TRUE(PumpUntil([&] { return recorder_.seen.size() >= expected.size(); }));
    EXPECT_EQ(recorder_.seen, expected);
  }
}

TEST_F(ScreenLockWatcherTest, WithoutLogindOrBusNothingIsFollowed) {
  ScreenLockWatcher withoutLogind(WatcherBus(), nullptr);
  EXPECT_FALSE(withoutLogind.IsWatching());
  ScreenLockWatcher withoutBus(QDBusConnection(QStringLiteral("no such bus")), nullptr);
  EXPECT_FALSE(withoutBus.IsWatching());
  EXPECT_TRUE(recorder_.seen.empty());
}

}  // namespace
