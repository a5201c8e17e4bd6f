// gtest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/X11Input.h"
#include "tests/support/XvfbDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <poll.h>

namespace platform::input {
namespace {

// A window over the whole screen, focused, on its own connection: what a person's program would
// see of the pointer, its buttons and the keys. Every wait is bounded.
class Watcher {
 public:
  Watcher() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) return;
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, DisplayWidth(display_, screen),
                                  DisplayHeight(display_, screen), 0, 0, 0);
    XSelectInput(display_, window_, ButtonPressMask | ButtonReleaseMask | KeyPressMask);
    XMapWindow(display_, window_);
    XSync(display_, False);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
  }
  ~Watcher() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  bool Ok() const { return display_ != nullptr; }

  std::pair<int, int> Pointer() {
    Window root = 0, child = 0;
    int x = -1, y = -1, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
  }

  // Button events as "+N" (press) and "-N" (release), and typed text, until `count` entries came
  // or 5 s passed.
  std::vector<std::string> Events(std::size_t count) {
    for (int waited = 0; events_.size() < count && waited < 5000;) {
      if (XPending(display_) == 0) {
        pollfd ready{ConnectionNumber(display_), POLLIN, 0};
        ::poll(&ready, 1, 50);
        waited += 50;
        continue;
      }
      XEvent event{};
      XNextEvent(display_, &event);
      if (event.type == ButtonPress || event.type == ButtonRelease) {
        events_.push_back((event.type == ButtonPress ? "+" : "-") + std::to_string(event.xbutton.button));
      } else if (event.type == KeyPress) {
        char text[8] = {};
        KeySym keysym = 0;
        const int length = XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
        events_.push_back(length > 0 ? std::string(text, length) : XKeysymToString(keysym));
      }
    }
    return events_;
  }

 private:
  Display* display_;
  Window window_ = 0;
  std::vector<std::string> events_;
};

class X11MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb_.Start("1024x768"));
    watcher_ = std::make_unique<Watcher>();
    ASSERT_TRUE(watcher_->Ok());
    input_ = std::make_shared<X11Input>();
    Input::SetBackend(input_);
  }

  void TearDown() override {
    // Connections close before the server goes, or Xlib would end the process.
    Input::SetBackend(nullptr);
    input_.reset();
    watcher_.reset();
  }

  corvane::test::XvfbDisplay xvfb_;
  std::unique_ptr<Watcher> watcher_;
  std::shared_ptr<X11Input> input_;
};

TEST_F(X11MouseTest, AbsoluteMovesSpanThePrimaryScreen) {
  const struct {
    int32_t x, y;
    int pixelX, pixelY;
  } cases[] = {{0, 0, 0, 0}, {0xFFFF, 0xFFFF, 1023, 767}, {0x8000, 0x8000, 512, 384}, {0x4000, 0xC000, 256, 576}};
  for (const auto& c : cases) {
    Input::MouseEvent(kMouseEventMove | kMouseEventAbsolute, c.x, c.y, 0);
    EXPECT_EQ(watcher_->Pointer(), std::make_pair(c.pixelX, c.pixelY)) << std::hex << c.x << " " << c.y;
  }
}

TEST_F(X11MouseTest, AbsoluteMovesFollowThePrimaryMonitorAsItChanges) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window root = DefaultRootWindow(display);
  // A monitor a client sets over part of the screen, made primary, and later taken away again.
  XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 0);
  monitor->name = XInternAtom(display, "CORVANE_TEST_MONITOR", False);
  monitor->primary = True;
  monitor->x = 512;
  monitor->y = 0;
  monitor->width = 400;
  monitor->height = 300;
  const struct {
    const char* name;
    void (*change)(Display*, Window, XRRMonitorInfo*);
    std::pair<int, int> middle;
  } steps[] = {
      {"the whole screen", nullptr, {512, 384}},
      {"a monitor set later", [](Display* d, Window r, XRRMonitorInfo* m) { XRRSetMonitor(d, r, m); }, {712, 150}},
      {"the monitor gone", [](Display* d, Window r, XRRMonitorInfo* m) { XRRDeleteMonitor(d, r, m->name); },
       {512, 384}},
  };
  for (const auto& step : steps) {
    if (step.change != nullptr) {
      step.change(display, root, monitor);
      XSync(display, False);
    }
    Input::MouseEvent(kMouseEventMove | kMouseEventAbsolute, 0x8000, 0x8000, 0);
    EXPECT_EQ(watcher_->Pointer(), step.middle) << step.name;
  }
  XRRFreeMonitors(monitor);
  XCloseDisplay(display);
}

TEST_F(X11MouseTest, RelativeMovesGoFromWhereThePointerIs) {
  Input::MouseEvent(kMouseEventMove | kMouseEventAbsolute, 0x8000, 0x8000, 0);
  Input::MouseEvent(kMouseEventMove, -1, 0, 0);
  EXPECT_EQ(watcher_->Pointer(), std::make_pair(511, 384));
  Input::MouseEvent(kMouseEventMove, 0, 1, 0);
  EXPECT_EQ(watcher_->Pointer(), std::make_pair(511, 385));
}

TEST_F(X11MouseTest, ButtonsAndWheelNotchesReachTheWindowInOrder) {
  Input::MouseEvent(kMouseEventMove | kMouseEventAbsolute | kMouseEventLeftDown | kMouseEventLeftUp, 0x8000, 0x8000, 0);
  Input::MouseEvent(kMouseEventRightDown, 0, 0, 0);
  Input::MouseEvent(kMouseEventRightUp, 0, 0, 0);
  Input::MouseEvent(kMouseEventWheel, 0, 0, -kWheelDelta);
  Input::MouseEvent(kMouseEventWheel, 0, 0, 60);  // half a notch: kept
  Input::MouseEvent(kMouseEventWheel, 0, 0, 60);  // makes one with the half before
  Input::MouseEvent(kMouseEventWheel, 0, 0, 2 * kWheelDelta + 10);
  const std::vector<std::string> expected = {"+1", "-1", "+3", "-3", "+5", "-5", "+4", "-4", "+4", "-4", "+4", "-4"};
  EXPECT_EQ(watcher_->Events(expected.size()), expected);
}

TEST_F(X11MouseTest, TheLargestWheelAmountGivesItsNotchesAndEnds) {
  Input::MouseEvent(kMouseEventWheel, 0, 0, 0x7FFF);
  const std::vector<std::string> events = watcher_->Events(2 * 273);
  ASSERT_EQ(events.size(), 2u * 273);
  EXPECT_EQ(events.front(), "+4");
  EXPECT_EQ(events.back(), "-4");
}

TEST_F(X11MouseTest, KeysOfTheWholeKeyboardTypeTheirSymbols) {
  const struct {
    uint8_t virtualKey;
    const char* typed;
  } cases[] = {{0x1B, "\x1b"}, {0x09, "\t"}, {0x20, " "}, {0x25, "Left"}, {0x28, "Down"}, {0x21, "Prior"},
               {0x23, "End"}, {0x2E, "\x7f"}, {0x70, "F1"}, {0x7B, "F12"}, {0x7C, "F13"}, {0x87, "F24"},
               {0x60, "0"}, {0x69, "9"},
               {0x6B, "+"}, {0xBC, ","}, {0xBF, "/"}, {0xDE, "'"}, {0x5B, "Super_L"},
               {0xAD, "XF86AudioMute"}, {0xB3, "XF86AudioPlay"}};
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    Input::KeybdEvent(c.virtualKey, 0);
    Input::KeybdEvent(c.virtualKey, kKeyEventKeyUp);
    expected.push_back(c.typed);
  }
  EXPECT_EQ(watcher_->Events(expected.size()), expected);
}

TEST_F(X11MouseTest, ShiftHeldFirstMakesACapital) {
  Input::KeybdEvent('A', 0);
  Input::KeybdEvent('A', kKeyEventKeyUp);
  Input::KeybdEvent(0x10, 0);
  Input::KeybdEvent('A', 0);
  Input::KeybdEvent('A', kKeyEventKeyUp);
  Input::KeybdEvent(0x10, kKeyEventKeyUp);
  EXPECT_EQ(watcher_->Events(3), (std::vector<std::string>{"a", "Shift_L", "A"}));
}

// Where the pointer of the current display is; (-1, -1) without one.
std::pair<int, int> PointerOfDisplay() {
  Watcher watcher;
  return watcher.Ok() ? watcher.Pointer() : std::make_pair(-1, -1);
}

TEST(X11MouseServerLossTest, ALostServerDropsInputAndANewOneIsTakenLater) {
  if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  auto first = std::make_unique<corvane::test::XvfbDisplay>();
  ASSERT_TRUE(first->Start("1024x768"));
  X11Input input;
  input.MouseEvent(kMouseEventMove | kMouseEventAbsolute, 0, 0, 0);
  first.reset();  // the session's X server ends under the open connection
  input.MouseEvent(kMouseEventMove | kMouseEventAbsolute, 0x8000, 0x8000, 0);
  input.KeybdEvent('A', 0);
  input.KeybdEvent('A', kKeyEventKeyUp);

  corvane::test::XvfbDisplay second;
  ASSERT_TRUE(second.Start("1024x768"));
  // A new connection is tried at most once a second: bounded retries until the move lands.
  bool landed = false;
  for (int attempt = 0; attempt < 100 && !landed; ++attempt) {
    input.MouseEvent(kMouseEventMove | kMouseEventAbsolute, 0x4000, 0x4000, 0);
    landed = PointerOfDisplay() == std::make_pair(256, 192);
    if (!landed) ::poll(nullptr, 0, 100);
  }
  EXPECT_TRUE(landed);
}

TEST(X11MouseWithoutDisplayTest, DropsTheInput) {
  ::unsetenv("DISPLAY");
  X11Input input;
  input.MouseEvent(kMouseEventMove | kMouseEventAbsolute, 0, 0, 0);
  input.MouseEvent(kMouseEventWheel, 0, 0, 0x7FFF);
}

}  // namespace
}  // namespace platform::input
