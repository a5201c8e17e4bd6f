#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QTimer>

#include "startup/TerminationSignal.h"
#include "tests/support/OffscreenApp.h"

namespace {

TEST(TerminationSignalTest, EndsTheEventLoopEvenWhenItArrivedBeforeTheLoopRan) {
  ASSERT_TRUE(TerminationSignal::Install());
  QApplication& app = corvane::test::OffscreenApp();
  TerminationSignal termination;
  ::raise(SIGTERM);
  bool timedOut = false;
  QTimer::singleShot(60000, [&] {
    timedOut = true;
    app.quit();
  });
  QApplication::exec();
  EXPECT_FALSE(timedOut);
}

}  // namespace
