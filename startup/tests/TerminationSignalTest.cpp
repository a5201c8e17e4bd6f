#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <QApplication>
#include <QTimer>

#include "startup/TerminationSignal.h"
#include "tests/support/OffscreenApp.h"

namespace {

// Each way a session, `kill` or the terminal asks a program to end, arriving before the loop runs.
TEST(TerminationSignalTest, EachEndingSignalEndsTheEventLoopEvenWhenItArrivedBeforeTheLoopRan) {
  ASSERT_TRUE(TerminationSignal::Install());
  QApplication& app = corvane::test::OffscreenApp();
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    TerminationSignal termination;
    ::raise(signal);
    bool timedOut = false;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [&] {
      timedOut = true;
      app.quit();
    });
    timeout.start(60000);
    QApplication::exec();
    EXPECT_FALSE(timedOut) << strsignal(signal);
  }
}

}  // namespace
