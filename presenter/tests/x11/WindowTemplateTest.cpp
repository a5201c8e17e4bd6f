#include "presenter/overlays/WindowTemplate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "presenter/tests/x11/XServer.h"
#include "tests/support/Waiting.h"
#include "tests/support/X11Windows.h"

namespace {

constexpr char kClass[] = "CORVANE_TEST_WINDOW";

// Keeps the framework's contract and answers two messages of its own: kDouble returns twice its
// wparam, kBlock waits until the test lets it go.
class TestWindow : public WindowTemplate {
 public:
  static constexpr unsigned kDouble = kUser + 5;
  static constexpr unsigned kBlock = kUser + 6;
  // Starts timer wparam (lparam milliseconds), or kills it with lparam 0.
  static constexpr unsigned kTime = kUser + 7;

  std::atomic<int> destroyed{0};
  std::atomic<int> paints{0};
  std::atomic<int> ticks[3] = {{0}, {0}, {0}};
  std::promise<void> release;

 protected:
  const char* GetWindowClassName() const override { return kClass; }
  std::optional<uint32_t> GetBackgroundBrush() const override { return 0xff204080u; }
  unsigned GetExStyle() const override { return kExStyleLayered | kExStyleTopmost; }
  unsigned GetStyle() const override { return kStylePopup; }
  intptr_t WindowProc(Window window, unsigned message, uintptr_t wparam, intptr_t lparam) override {
    switch (message) {
      case kDestroy:
        ++destroyed;
        PostQuitMessage();
        return 0;
      case kClose:
        DestroyWindow();
        return 0;
      case kPaint:
        ++paints;
        return 0;
      case kDouble:
        return static_cast<intptr_t>(wparam * 2);
      case kBlock:
        release.get_future().wait();
        return 1;
      case kTime:
        if (lparam == 0) {
          KillTimer(static_cast<unsigned>(wparam));
        } else {
          SetTimer(static_cast<unsigned>(wparam), std::chrono::milliseconds(lparam));
        }
        return 0;
      case kTimer:
        ++ticks[wparam];
        return 0;
      default:
        return DefWindowProc(window, message, wparam, lparam);
    }
  }
};

using WindowTemplateTest = corvane::test::XServer;
using corvane::test::StateOf;
using corvane::test::WindowsOfClass;

TEST_F(WindowTemplateTest, AnInvisibleWindowExistsUnmappedWithItsIdKnownWhenCreateReturns) {
  TestWindow window;
  ASSERT_TRUE(window.Create(10, 20, 30, 40, L"test window", false, nullptr, 0));
  const Window id = window.GetHwnd();
  ASSERT_NE(id, 0u);
  EXPECT_EQ(WindowsOfClass(display_, kClass), std::vector<Window>{id});
  const auto state = StateOf(display_, id);
  EXPECT_TRUE(state.exists);
  EXPECT_FALSE(state.mapped);
  EXPECT_TRUE(state.overrideRedirect);
  EXPECT_EQ(state.depth, 32);
  EXPECT_EQ(state.width, 30);
  EXPECT_EQ(state.height, 40);
  window.FinishWindow(0);
}

TEST_F(WindowTemplateTest, FinishWindowEndsTheThreadAndTheWindow) {
  TestWindow window;
  ASSERT_TRUE(window.Create(0, 0, 50, 50, L"finish", true, nullptr, 0));
  const Window id = window.GetHwnd();
  EXPECT_TRUE(StateOf(display_, id).mapped);
  window.FinishWindow(7);
  EXPECT_EQ(window.GetHwnd(), 0u);
  EXPECT_EQ(window.destroyed, 1);
  EXPECT_FALSE(StateOf(display_, id).exists);
  EXPECT_TRUE(WindowsOfClass(display_, kClass).empty());
  // The thread is gone: a message finds nobody and comes back at once.
  EXPECT_EQ(window.SendMessage(TestWindow::kDouble, 21, 0), 0);
  EXPECT_FALSE(window.PostMessage(TestWindow::kDouble, 21, 0));
}

TEST_F(WindowTemplateTest, CreationWithoutADisplayFailsAndFinishReturnsAtOnce) {
  setenv("DISPLAY", ":59999", 1);  // above the numbers the tests' own servers take (XvfbDisplay.h)
  TestWindow window;
  EXPECT_FALSE(window.Create(0, 0, 10, 10, L"no display", true, nullptr, 0));
  EXPECT_EQ(window.GetHwnd(), 0u);
  window.FinishWindow(0);
  EXPECT_EQ(window.destroyed, 0);
}

TEST_F(WindowTemplateTest, SentMessagesReturnTheProcedureResult) {
  TestWindow window;
  ASSERT_TRUE(window.Create(0, 0, 10, 10, L"send", false, nullptr, 0));
  const struct {
    uintptr_t wparam;
    intptr_t result;
  } cases[] = {{0, 0}, {21, 42}, {1u << 20, 1 << 21}};
  for (const auto& c : cases) {
    EXPECT_EQ(window.SendMessage(TestWindow::kDouble, c.wparam, 0), c.result) << c.wparam;
  }
  window.FinishWindow(0);
}

TEST_F(WindowTemplateTest, ASendToABusyWindowThreadGivesUpAtItsLimit) {
  TestWindow window;
  ASSERT_TRUE(window.Create(0, 0, 10, 10, L"busy", false, nullptr, 0));
  EXPECT_TRUE(window.PostMessage(TestWindow::kBlock, 0, 0));
  EXPECT_EQ(window.SendMessage(TestWindow::kDouble, 5, 0), 0);
  window.release.set_value();
  EXPECT_EQ(window.SendMessage(TestWindow::kDouble, 5, 0), 10);
  window.FinishWindow(0);
}

TEST_F(WindowTemplateTest, ShowMoveAndHideFromAnotherThreadReachTheWindow) {
  TestWindow window;
  ASSERT_TRUE(window.Create(0, 0, 10, 10, L"geometry", false, nullptr, 0));
  const Window id = window.GetHwnd();
  window.MoveWindow(100, 200, 300, 150);
  window.ShowWindow(true);
  auto state = StateOf(display_, id);
  EXPECT_TRUE(state.mapped);
  EXPECT_EQ(std::vector<int>({state.x, state.y, state.width, state.height}), std::vector<int>({100, 200, 300, 150}));
  window.ShowWindow(false);
  EXPECT_FALSE(StateOf(display_, id).mapped);
  window.FinishWindow(0);
}

TEST_F(WindowTemplateTest, AnOverlayShownAgainKeepsItsPlaceAndOneShownAfterBeingHiddenComesOnTop) {
  TestWindow first;
  TestWindow second;
  ASSERT_TRUE(first.Create(0, 0, 10, 10, L"first", true, nullptr, 0));
  ASSERT_TRUE(second.Create(0, 0, 10, 10, L"second", true, nullptr, 0));
  const std::vector<Window> firstBelow{first.GetHwnd(), second.GetHwnd()};
  ASSERT_EQ(WindowsOfClass(display_, kClass), firstBelow);
  // A pen shown at each of its points would otherwise take turns on top with the other overlay.
  first.ShowWindow(true);
  EXPECT_EQ(WindowsOfClass(display_, kClass), firstBelow);
  first.ShowWindow(false);
  first.ShowWindow(true);
  EXPECT_EQ(WindowsOfClass(display_, kClass), (std::vector<Window>{second.GetHwnd(), first.GetHwnd()}));
  first.FinishWindow(0);
  second.FinishWindow(0);
}

TEST_F(WindowTemplateTest, AChildUsesItsParentsThreadAndDiesWithItsOwnFinish) {
  TestWindow parent;
  ASSERT_TRUE(parent.Create(0, 0, 200, 200, L"parent", true, nullptr, 0));
  TestWindow child;
  ASSERT_TRUE(child.Create(5, 5, 20, 20, L"child", true, &parent, 9));
  Window root = 0;
  Window xParent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  ASSERT_NE(XQueryTree(display_, child.GetHwnd(), &root, &xParent, &children, &count), 0);
  EXPECT_EQ(xParent, parent.GetHwnd());
  EXPECT_FALSE(StateOf(display_, child.GetHwnd()).overrideRedirect);
  EXPECT_EQ(child.SendMessage(TestWindow::kDouble, 4, 0), 8);

  const Window id = child.GetHwnd();
  child.FinishWindow(0);
  EXPECT_EQ(child.GetHwnd(), 0u);
  EXPECT_FALSE(StateOf(display_, id).exists);
  EXPECT_NE(parent.GetHwnd(), 0u);  // the parent's loop goes on
  EXPECT_EQ(parent.SendMessage(TestWindow::kDouble, 4, 0), 8);
  parent.FinishWindow(0);
}

TEST_F(WindowTemplateTest, AMappedWindowIsAskedToPaint) {
  TestWindow window;
  ASSERT_TRUE(window.Create(0, 0, 10, 10, L"paint", true, nullptr, 0));
  for (int i = 0; i < 500 && window.paints == 0; ++i) {
    window.SendMessage(TestWindow::kDouble, 0, 0);  // lets the loop read its events
  }
  EXPECT_GT(window.paints, 0);
  window.FinishWindow(0);
}

TEST_F(WindowTemplateTest, TimersTickOnTheWindowThreadUntilKilled) {
  TestWindow window;
  ASSERT_TRUE(window.Create(0, 0, 10, 10, L"timers", false, nullptr, 0));
  window.SendMessage(TestWindow::kTime, 1, 20);
  window.SendMessage(TestWindow::kTime, 2, 30);
  EXPECT_TRUE(corvane::test::PollUntil([&] { return window.ticks[1] >= 3 && window.ticks[2] >= 3; }));
  window.SendMessage(TestWindow::kTime, 1, 0);
  const int killedAt = window.ticks[1];
  // Timer 2 goes on alone: once it has ticked twice more, timer 1 has had its chances.
  const int goingOn = window.ticks[2];
  EXPECT_TRUE(corvane::test::PollUntil([&] { return window.ticks[2] >= goingOn + 2; }));
  EXPECT_EQ(window.ticks[1], killedAt);
  EXPECT_EQ(window.ticks[0], 0);
  window.FinishWindow(0);
}

TEST_F(WindowTemplateTest, SetForegroundFocusesAShownWindowAndLeavesAHiddenOneAlone) {
  TestWindow window;
  ASSERT_TRUE(window.Create(0, 0, 10, 10, L"focus", false, nullptr, 0));
  window.SetForeground();  // unmapped: X would refuse the focus
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  EXPECT_NE(focus, window.GetHwnd());
  window.ShowWindow(true);
  window.SetForeground();
  XGetInputFocus(display_, &focus, &revert);
  EXPECT_EQ(focus, window.GetHwnd());
  window.FinishWindow(0);
}

}  // namespace
