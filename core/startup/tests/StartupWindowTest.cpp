#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QTimer>

#include "core/startup/StartupWindow.h"
#include "core/startup/TerminationSignal.h"
#include "core/tests/OffscreenApp.h"
#include "core/utils/CommonUtils.h"
#include "platform/winmsg/WindowMessages.h"

namespace {

TEST(StartupWindowTest, MessageFromASecondCopyShowsTheHiddenWindow) {
  corvane::test::OffscreenApp();
  StartupWindow window;
  EXPECT_EQ(window.windowTitle(), "Corvane");
  EXPECT_FALSE(window.isVisible());

  const platform::WindowHandle found = CommonUtils::FindMainWindow();
  ASSERT_TRUE(found);
  platform::WindowMessages::Send(found, {1999, 0, 0});
  platform::WindowMessages::Send(found, {StartupWindow::kShowMessage, 1, 515});
  EXPECT_TRUE(corvane::test::PumpUntil([&] { return window.isVisible(); }));
}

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
