// gtest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop/Desktop.h"
#include "tests/support/XvfbDisplay.h"

namespace platform::desktop {
namespace {

// A private Xvfb of 1920 x 1080.
class XvfbDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb_.Start("1920x1080")) << "Xvfb did not start";
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
  }

  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }

  Window MakeWindow(Window parent, const char* className, int x, int y, int width, int height) {
    Window window = XCreateSimpleWindow(display_, parent, x, y, width, height, 0, 0, 0);
    XClassHint hint{const_cast<char*>("corvane"), const_cast<char*>(className)};
    XSetClassHint(display_, window, &hint);
    XMapWindow(display_, window);
    XSync(display_, False);
    return window;
  }

  Window Root() const { return DefaultRootWindow(display_); }

  corvane::test::XvfbDisplay xvfb_;
  Display* display_ = nullptr;
};

TEST_F(XvfbDesktopTest, ReportsTheScreenAndFindsWindowsByClass) {
  EXPECT_EQ(Desktop::PrimaryScreenSize().width, 1920);
  EXPECT_EQ(Desktop::PrimaryScreenSize().height, 1080);
  EXPECT_EQ(Desktop::FindTopLevelWindow("screenClass"), 0u);
  Window show = MakeWindow(Root(), "screenClass", 0, 0, 800, 600);
  Window pane = MakeWindow(MakeWindow(show, "Frame", 0, 0, 400, 300), "MsoWorkPane", 0, 0, 100, 100);
  EXPECT_EQ(Desktop::FindTopLevelWindow("screenClass"), show);
  EXPECT_EQ(Desktop::FindChildWindow(show, "MsoWorkPane"), pane);
  EXPECT_EQ(Desktop::FindChildWindow(show, "Other"), 0u);
  EXPECT_EQ(Desktop::FindTopLevelWindow("MsoWorkPane"), 0u);
}

TEST_F(XvfbDesktopTest, ForegroundRaisesTheWindow) {
  Window show = MakeWindow(Root(), "screenClass", 0, 0, 800, 600);
  MakeWindow(Root(), "Editor", 0, 0, 800, 600);
  ASSERT_TRUE(Desktop::SetForegroundWindow(show));
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  ASSERT_TRUE(XQueryTree(display_, Root(), &root, &parent, &children, &count));
  ASSERT_GT(count, 0u);
  EXPECT_EQ(children[count - 1], show);
  XFree(children);
}

TEST_F(XvfbDesktopTest, ClickPressesAndReleasesTheLeftButtonAtThePointer) {
  Window target = MakeWindow(Root(), "screenClass", 0, 0, 1920, 1080);
  XSelectInput(display_, target, ButtonPressMask | ButtonReleaseMask);
  XWarpPointer(display_, None, Root(), 0, 0, 0, 0, 300, 200);
  XSync(display_, False);
  Desktop::ClickLeftButton();
  std::vector<int> seen;
  pollfd ready{ConnectionNumber(display_), POLLIN, 0};
  while (seen.size() < 2 && (XPending(display_) > 0 || ::poll(&ready, 1, 20000) == 1)) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == ButtonPress || event.type == ButtonRelease) {
      EXPECT_EQ(event.xbutton.button, static_cast<unsigned>(Button1));
      EXPECT_EQ(event.xbutton.x_root, 300);
      seen.push_back(event.type);
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{ButtonPress, ButtonRelease}));
}

TEST_F(XvfbDesktopTest, WalksTopLevelWindowsOfAClassAndReadsTheirScreenRectangles) {
  EXPECT_EQ(Desktop::FindNextTopLevelWindow(0, "screenClass"), 0u);
  Window lower = MakeWindow(Root(), "screenClass", 10, 20, 800, 600);
  MakeWindow(Root(), "Editor", 0, 0, 300, 300);
  Window frame = MakeWindow(Root(), "Frame", 100, 50, 1000, 700);
  Window upper = MakeWindow(frame, "screenClass", 5, 7, 640, 480);
  Window first = Desktop::FindNextTopLevelWindow(0, "screenClass");
  EXPECT_EQ(first, upper);
  EXPECT_EQ(Desktop::FindNextTopLevelWindow(first, "screenClass"), lower);
  EXPECT_EQ(Desktop::FindNextTopLevelWindow(lower, "screenClass"), 0u);

  struct Case {
    Window window;
    RECT expected;
  } cases[] = {{lower, {10, 20, 810, 620}}, {upper, {105, 57, 745, 537}}};
  for (const Case& c : cases) {
    RECT rect;
    ASSERT_TRUE(Desktop::GetWindowRect(c.window, rect));
    EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}),
              (std::vector<int>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
  }
  XDestroyWindow(display_, lower);
  XSync(display_, False);
  RECT gone;
  EXPECT_FALSE(Desktop::GetWindowRect(lower, gone));
}

}  // namespace
}  // namespace platform::desktop
