#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "core/gui/WindowUtils.h"
#include "platform/desktop/X11WindowFocus.h"
#include "tests/support/XvfbDisplay.h"

#include "tests/support/X11Desk.h"

namespace {

using corvane::test::X11Desk;
using platform::desktop::X11WindowFocus;

// Windows on a private X server, with openbox managing them or with no window manager at all.
class ForceForegroundWindowTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    if (WithWindowManager() && ::access(X11Desk::kOpenbox, X_OK) != 0) GTEST_SKIP() << "openbox is not installed";
    if (::access(X11Desk::kXdotool, X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE(xvfb_.Start());
    desk_ = std::make_unique<X11Desk>();
    ASSERT_TRUE(desk_->Ok());
    if (WithWindowManager()) {
      ASSERT_TRUE(desk_->StartWindowManager());
    }
  }

  bool WithWindowManager() const { return GetParam(); }

  // Makes the window the focused one, as a click would, and waits until it is: under a window
  // manager also until the manager names it the active window, which it does after the focus moves
  // (and which the program reads there).
  void Focus(Window window) {
    ASSERT_TRUE(X11WindowFocus::Activate(window));
    ASSERT_TRUE(X11Desk::WaitFor([&] {
      return desk_->Focus() == window &&
             (!WithWindowManager() || desk_->RootWindowProperty("_NET_ACTIVE_WINDOW") == window);
    }));
  }

  // Lets a window manager act on anything it was sent, so that "nothing moved" means something.
  static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

  corvane::test::XvfbDisplay xvfb_;
  std::unique_ptr<X11Desk> desk_;
};

constexpr pid_t kOtherProcess = 1;

TEST_P(ForceForegroundWindowTest, BringsTheLowerWindowToTheFrontWithTheFocus) {
  const Window lower = desk_->MakeWindow("Lower", kOtherProcess);
  const Window upper = desk_->MakeWindow("Upper", kOtherProcess);
  Focus(upper);
  ASSERT_TRUE(desk_->InFront(upper, lower));

  EXPECT_TRUE(ForceForegroundWindow(lower));
  EXPECT_TRUE(X11Desk::WaitFor([&] { return desk_->Focus() == lower; })) << "focus on " << desk_->Focus();
  EXPECT_TRUE(X11Desk::WaitFor([&] { return desk_->InFront(lower, upper); }));
  if (WithWindowManager()) {
    // The window manager says so once it has handled the focus change, which it may do after it.
    EXPECT_TRUE(X11Desk::WaitFor([&] { return desk_->RootWindowProperty("_NET_ACTIVE_WINDOW") == lower; }))
        << "active: " << desk_->RootWindowProperty("_NET_ACTIVE_WINDOW");
  }
}

TEST_P(ForceForegroundWindowTest, LeavesEverythingAloneWhileOneOfOurWindowsIsActive) {
  const Window theirs = desk_->MakeWindow("Theirs", kOtherProcess);
  const Window ours = desk_->MakeWindow("Ours", ::getpid());
  Focus(ours);

  EXPECT_FALSE(ForceForegroundWindow(theirs));
  Settle();
  EXPECT_EQ(desk_->Focus(), ours);
  EXPECT_TRUE(desk_->InFront(ours, theirs));
}

TEST_P(ForceForegroundWindowTest, NoWindowOrAVanishedOneIsFalseAndTheProgramGoesOn) {
  const Window lower = desk_->MakeWindow("Lower", kOtherProcess);
  const Window other = desk_->MakeWindow("Other", kOtherProcess);
  Focus(other);
  const Window gone = desk_->MakeWindow("Gone", kOtherProcess);
  desk_->DestroyWindow(gone);

  EXPECT_FALSE(ForceForegroundWindow(0));
  EXPECT_FALSE(ForceForegroundWindow(gone));
  Settle();
  EXPECT_EQ(desk_->Focus(), other);
  EXPECT_TRUE(desk_->InFront(other, lower));
}

INSTANTIATE_TEST_SUITE_P(WindowManager, ForceForegroundWindowTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Openbox" : "NoWindowManager";
                         });

}  // namespace
