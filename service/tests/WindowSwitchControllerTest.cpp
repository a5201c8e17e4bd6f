// gtest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/desktop/EwmhWindows.h"
#include "platform/desktop/X11WindowFocus.h"
#include "service/windows/DesktopShell.h"
#include "service/windows/WindowSwitchController.h"
#include "tests/support/XvfbDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

using platform::desktop::EwmhWindows;
using platform::desktop::X11WindowFocus;

constexpr char kOpenbox[] = "/usr/bin/openbox";

bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A private X server of 1024 x 768, with openbox managing it on request, and windows of the kinds a
// desktop holds, made on one connection so that their ids grow in the order they are made.
class SwitchDeskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb_.Start("1024x768"));
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
  }

  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
    if (windowManager_ > 0) {
      ::kill(windowManager_, SIGTERM);
      ::waitpid(windowManager_, nullptr, 0);
    }
  }

  void StartWindowManager() {
    if (::access(kOpenbox, X_OK) != 0) GTEST_SKIP() << "openbox is not installed";
    const char* argv[] = {kOpenbox, "--sm-disable", nullptr};
    ASSERT_EQ(::posix_spawn(&windowManager_, kOpenbox, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    ASSERT_TRUE(WaitFor([] { return EwmhWindows().WindowManagerRuns(); }));
  }

  enum Kind { kNormal, kUtility, kSkipTaskbar };

  // A mapped top-level window; a title of nullptr leaves it untitled.
  Window MakeWindow(const char* title, Kind kind = kNormal, Window owner = 0) {
    Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 10, 10, 300, 200, 0, 0, 0);
    if (title != nullptr) XStoreName(display_, window, title);
    if (kind == kUtility) SetAtom(window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_UTILITY");
    if (kind == kSkipTaskbar) SetAtom(window, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR");
    if (owner != 0) XSetTransientForHint(display_, window, owner);
    XMapWindow(display_, window);
    XSync(display_, False);
    EXPECT_TRUE(WaitFor([&] {
      // Openbox may leave a request unread until the next event wakes it; a root property is one.
      XChangeProperty(display_, DefaultRootWindow(display_), XInternAtom(display_, "CORVANE_TEST_NUDGE", False),
                      XA_CARDINAL, 32, PropModeReplace, nullptr, 0);
      XSync(display_, False);
      EwmhWindows windows;
      const auto clients = windows.ClientList();
      return std::find(clients.begin(), clients.end(), window) != clients.end();
    }));
    return window;
  }

  void SetAtom(Window window, const char* property, const char* value) {
    const Atom atom = XInternAtom(display_, value, False);
    XChangeProperty(display_, window, XInternAtom(display_, property, False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&atom), 1);
  }

  bool Activate(Window window) {
    X11WindowFocus::Activate(window);
    return WaitFor([&] { return EwmhWindows().ActiveWindow() == window; });
  }

  // Switches once; the window then active (0 when none became active).
  Window SwitchOnce(WindowSwitchController& controller) {
    controller.Refresh();
    controller.SwitchToNext();
    return EwmhWindows().ActiveWindow();
  }

  corvane::test::XvfbDisplay xvfb_;
  Display* display_ = nullptr;
  pid_t windowManager_ = 0;
};

TEST_F(SwitchDeskTest, CyclesThroughTitledOwnerlessWindowsByIdSkippingTheOthers) {
  StartWindowManager();
  const Window w1 = MakeWindow("W1");
  MakeWindow(nullptr);
  const Window w2 = MakeWindow("W2");
  MakeWindow("palette", kUtility);
  MakeWindow("W1 dialog", kNormal, w1);
  MakeWindow("hidden from the task bar", kSkipTaskbar);
  const Window w3 = MakeWindow("W3");
  ASSERT_TRUE(Activate(w2));

  WindowSwitchController controller;
  EXPECT_EQ(controller.Windows(), (std::vector<WindowSwitchController::WindowHandle>{w1, w2, w3}));
  EXPECT_EQ(SwitchOnce(controller), w3);
  EXPECT_EQ(SwitchOnce(controller), w1);
  EXPECT_EQ(SwitchOnce(controller), w2);
}

TEST_F(SwitchDeskTest, AnActiveDialogCountsAsItsOwner) {
  StartWindowManager();
  const Window w1 = MakeWindow("W1");
  const Window w2 = MakeWindow("W2");
  const Window dialog = MakeWindow("W1 dialog", kNormal, w1);
  ASSERT_TRUE(Activate(dialog));
  WindowSwitchController controller;
  EXPECT_EQ(SwitchOnce(controller), w2);
}

TEST_F(SwitchDeskTest, AMinimisedTargetComesBackActive) {
  StartWindowManager();
  MakeWindow("W1");
  const Window w2 = MakeWindow("W2");
  const Window w3 = MakeWindow("W3");
  ASSERT_TRUE(Activate(w2));
  XIconifyWindow(display_, w3, DefaultScreen(display_));
  XSync(display_, False);
  ASSERT_TRUE(WaitFor([&] { return EwmhWindows().IsIconic(w3); }));

  WindowSwitchController controller;
  EXPECT_EQ(SwitchOnce(controller), w3);
  XWindowAttributes attributes{};
  ASSERT_TRUE(XGetWindowAttributes(display_, w3, &attributes));
  EXPECT_EQ(attributes.map_state, IsViewable);
}

TEST_F(SwitchDeskTest, AnActiveWindowOutsideTheListLeadsOnFromTheLastSwitched) {
  StartWindowManager();
  const Window w1 = MakeWindow("W1");
  const Window w2 = MakeWindow("W2");
  const Window w3 = MakeWindow("W3");
  const Window untitled = MakeWindow(nullptr);
  ASSERT_TRUE(Activate(w1));
  WindowSwitchController controller;
  ASSERT_EQ(SwitchOnce(controller), w2);
  ASSERT_TRUE(Activate(untitled));
  EXPECT_EQ(SwitchOnce(controller), w3);

  // Once the last switched one has closed as well, the first of the list.
  XDestroyWindow(display_, w3);
  XSync(display_, False);
  ASSERT_TRUE(Activate(untitled));
  EXPECT_EQ(SwitchOnce(controller), w1);
}

TEST_F(SwitchDeskTest, ShowDesktopIsAStateThatAskingTwiceKeeps) {
  StartWindowManager();
  MakeWindow("W1");
  for (int ask = 1; ask <= 2; ++ask) {
    EXPECT_TRUE(DesktopShell::ShowDesktop());
    EXPECT_TRUE(WaitFor([] { return EwmhWindows().ShowingDesktop(); })) << "after asking " << ask << " times";
  }
}

TEST_F(SwitchDeskTest, WithoutWindowManagerNothingIsSwitchedOrShown) {
  XMapWindow(display_, XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 100, 100, 0, 0, 0));
  XSync(display_, False);
  WindowSwitchController controller;
  EXPECT_TRUE(controller.Windows().empty());
  controller.SwitchToNext();
  EXPECT_FALSE(DesktopShell::ShowDesktop());
  EXPECT_FALSE(EwmhWindows().ShowingDesktop());
}

TEST(SwitchWithoutDisplayTest, NothingHappens) {
  ::unsetenv("DISPLAY");
  WindowSwitchController controller;
  controller.SwitchToNext();
  EXPECT_TRUE(controller.Windows().empty());
  EXPECT_FALSE(DesktopShell::ShowDesktop());
}

}  // namespace
