// gtest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/desktop/TopmostWindows.h"
#include "tests/support/XvfbDisplay.h"

namespace platform::desktop {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Another program's override-redirect window, on a connection and a thread of its own. Kept on
// top, it raises itself again whenever another window comes up above it, as screen lockers and
// some notices do. As a locker it covers the screen and takes the keyboard before it shows; as a
// late locker it shows first and takes the keyboard when told. Always on top, it is a window a
// window manager would handle (not override-redirect) that asks to be kept above the others.
class OtherProgram {
 public:
  enum Kind { kPlain, kKeptOnTop, kLocker, kLateLocker, kAlwaysOnTop };

  OtherProgram(Kind kind, int x, int y, int width, int height) : kind_(kind) {
    display_ = XOpenDisplay(nullptr);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = kind_ == kAlwaysOnTop ? False : True;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), x, y, width, height, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    if (kind_ == kAlwaysOnTop) {
      Atom above = XInternAtom(display_, "_NET_WM_STATE_ABOVE", False);
      XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&above), 1);
    }
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    if (kind_ == kLocker) {
      grabbed_ = XGrabKeyboard(display_, DefaultRootWindow(display_), True, GrabModeAsync, GrabModeAsync,
                               CurrentTime) == GrabSuccess;
    }
    XMapRaised(display_, window_);
    XSync(display_, False);
    thread_ = std::thread([this] { Run(); });
  }

  ~OtherProgram() {
    const uint64_t one = 1;
    (void)::write(stop_, &one, sizeof one);
    thread_.join();
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
    ::close(stop_);
  }

  Window Id() const { return window_; }
  bool Grabbed() const { return grabbed_; }
  // A late locker's grabs, on its own connection while its thread waits for events.
  bool TakeKeyboard() {
    return XGrabKeyboard(display_, DefaultRootWindow(display_), True, GrabModeAsync, GrabModeAsync, CurrentTime) ==
           GrabSuccess;
  }
  bool TakePointer() {
    return XGrabPointer(display_, DefaultRootWindow(display_), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                        0, 0, CurrentTime) == GrabSuccess;
  }
  int Raises() const { return raises_; }

 private:
  void Run() {
    for (;;) {
      bool restacked = false;
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        restacked = restacked || event.type == MapNotify || event.type == ConfigureNotify;
      }
      if (restacked && (kind_ == kKeptOnTop || kind_ == kLocker) && !OnTop()) {
        XRaiseWindow(display_, window_);
        XFlush(display_);
        ++raises_;
        continue;
      }
      if (XPending(display_) > 0) {
        continue;  // came during the stacking query
      }
      pollfd ready[] = {{ConnectionNumber(display_), POLLIN, 0}, {stop_, POLLIN, 0}};
      ::poll(ready, 2, -1);
      if ((ready[1].revents & POLLIN) != 0) {
        return;
      }
    }
  }

  bool OnTop() {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      return true;
    }
    const bool top = count == 0 || children[count - 1] == window_;
    XFree(children);
    return top;
  }

  const Kind kind_;
  Display* display_ = nullptr;
  Window window_ = 0;
  bool grabbed_ = false;
  std::atomic<int> raises_{0};
  int stop_ = ::eventfd(0, EFD_CLOEXEC);
  std::thread thread_;
};

// A private Xvfb; the test's own connection makes the overlays and reads the stacking.
class TopmostWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb_.Start(std::to_string(kWidth) + "x" + std::to_string(kHeight)));
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
  }

  void TearDown() override {
    for (Window overlay : overlays_) {
      TopmostWindows::Remove(overlay);
    }
    TopmostWindows::SetSessionLocked(false);
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }

  // A listed overlay over the whole screen, shown.
  Window Overlay() {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window window = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, kWidth, kHeight, 0,
                                        CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    TopmostWindows::Add(window);
    XMapWindow(display_, window);
    XSync(display_, False);
    overlays_.push_back(window);
    return window;
  }

  std::vector<Window> Stack() {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> stack;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      stack.assign(children, children + count);
      XFree(children);
    }
    return stack;
  }

  int Place(Window window) {
    const std::vector<Window> stack = Stack();
    for (std::size_t i = 0; i < stack.size(); ++i) {
      if (stack[i] == window) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  bool IsAbove(Window window, Window other) { return Place(window) > Place(other); }

  bool Shown(Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
  }

  corvane::test::XvfbDisplay xvfb_;
  Display* display_ = nullptr;
  std::vector<Window> overlays_;
};

TEST_F(TopmostWindowsTest, AnotherProgramsWindowIsCoveredAndOneThatKeepsItselfOnTopIsLeftThereAfterAFewRaises) {
  const Window overlay = Overlay();
  OtherProgram plain(OtherProgram::kPlain, 100, 100, 200, 200);
  ASSERT_TRUE(WaitFor([&] { return IsAbove(overlay, plain.Id()); })) << "a plain window stays over the overlay";

  OtherProgram notice(OtherProgram::kKeptOnTop, 300, 300, 200, 100);
  ASSERT_TRUE(WaitFor([&] { return TopmostWindows::LeavesAbove(notice.Id()); })) << "fought without end";
  ASSERT_TRUE(WaitFor([&] { return IsAbove(notice.Id(), overlay); }));
  EXPECT_LE(notice.Raises(), 3);
  // A later window goes below the overlay, which ends below the notice again: the notice raises
  // itself over the new window, and once more over the overlay put over that, no more.
  const int raises = notice.Raises();
  OtherProgram later(OtherProgram::kPlain, 0, 0, 100, 100);
  ASSERT_TRUE(WaitFor([&] { return IsAbove(overlay, later.Id()) && IsAbove(notice.Id(), overlay); }));
  EXPECT_LE(notice.Raises(), raises + 2);
}

TEST_F(TopmostWindowsTest, AScreenLockerTakesTheOverlaysOffTheScreenUntilItGoes) {
  const Window below = Overlay();
  const Window above = Overlay();
  OtherProgram plain(OtherProgram::kPlain, 0, 0, 100, 100);
  ASSERT_TRUE(WaitFor([&] { return IsAbove(below, plain.Id()); }));
  {
    OtherProgram locker(OtherProgram::kLocker, 0, 0, kWidth, kHeight);
    ASSERT_TRUE(locker.Grabbed());
    ASSERT_TRUE(WaitFor([&] { return !Shown(below) && !Shown(above); })) << "the overlays stay on the screen";
    EXPECT_TRUE(TopmostWindows::LeavesAbove(plain.Id()));  // nothing goes up while the locker is there
    EXPECT_EQ(Place(locker.Id()), static_cast<int>(Stack().size()) - 1);
    EXPECT_EQ(locker.Raises(), 0) << "an overlay came up over the locker";
  }
  ASSERT_TRUE(WaitFor([&] { return Shown(below) && Shown(above); })) << "the overlays do not come back";
  ASSERT_TRUE(WaitFor([&] { return IsAbove(below, plain.Id()); }));
  EXPECT_TRUE(IsAbove(above, below)) << "the overlays' order changed";
}

TEST_F(TopmostWindowsTest, AScreenLockerThatTakesTheKeyboardLongAfterItShowedTakesTheOverlaysOff) {
  const Window overlay = Overlay();
  OtherProgram locker(OtherProgram::kLateLocker, 0, 0, kWidth, kHeight);
  // Shown, it took nothing yet: a window like any other, which the overlay goes over.
  ASSERT_TRUE(WaitFor([&] { return IsAbove(overlay, locker.Id()); }));
  ASSERT_TRUE(Shown(overlay));
  ASSERT_TRUE(locker.TakeKeyboard());
  ASSERT_TRUE(WaitFor([&] { return !Shown(overlay); })) << "the overlay stays over the locker";
  // While the overlay holds the pointer, nobody else can take it: it let go as it left.
  XGrabPointer(display_, overlay, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
  EXPECT_TRUE(locker.TakePointer());
  EXPECT_TRUE(TopmostWindows::OffScreen());
}

TEST_F(TopmostWindowsTest, AWindowKeptAlwaysOnTopStaysAboveTheOverlaysWhereverTheyShow) {
  // A window manager lets no window of its own past override-redirect windows, however often it
  // raises itself: such a window is one the overlays leave above them.
  OtherProgram toolbar(OtherProgram::kAlwaysOnTop, 100, 100, 300, 100);
  const Window overlay = Overlay();  // comes up over it
  ASSERT_TRUE(WaitFor([&] { return IsAbove(toolbar.Id(), overlay); })) << "the overlay stays over the toolbar";
  EXPECT_TRUE(TopmostWindows::LeavesAbove(toolbar.Id()));
  // Where another window lies above it (a plain X server maps each new window on top), the overlay
  // covers that one, and the toolbar with it.
  OtherProgram plain(OtherProgram::kPlain, 0, 0, 100, 100);
  ASSERT_TRUE(WaitFor([&] { return IsAbove(overlay, plain.Id()) && IsAbove(overlay, toolbar.Id()); }));
}

TEST_F(TopmostWindowsTest, WhileTheSessionIsLockedOverlaysStayOffTheScreenAndComeBackAfter) {
  const Window before = Overlay();
  TopmostWindows::SetSessionLocked(true);
  ASSERT_TRUE(WaitFor([&] { return !Shown(before); }));
  const Window during = Overlay();  // shown while locked
  ASSERT_TRUE(WaitFor([&] { return !Shown(during); }));
  OtherProgram plain(OtherProgram::kPlain, 0, 0, 100, 100);
  EXPECT_TRUE(TopmostWindows::LeavesAbove(plain.Id()));
  TopmostWindows::SetSessionLocked(false);
  ASSERT_TRUE(WaitFor([&] { return Shown(before) && Shown(during); }));
  ASSERT_TRUE(WaitFor([&] { return IsAbove(before, plain.Id()) && IsAbove(during, plain.Id()); }));
  EXPECT_FALSE(TopmostWindows::LeavesAbove(plain.Id()));
}

}  // namespace
}  // namespace platform::desktop
