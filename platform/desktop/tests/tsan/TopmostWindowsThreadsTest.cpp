#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/desktop/DisplayConnections.h"
#include "platform/desktop/TopmostWindows.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using platform::desktop::DisplayConnections;
using platform::desktop::TopmostWindows;

// Whether `window` lies above `other` among the root's children.
bool IsOver(Display* display, Window window, Window other) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return false;
  }
  int at = -1;
  int otherAt = -1;
  for (unsigned i = 0; i < count; ++i) {
    at = children[i] == window ? static_cast<int>(i) : at;
    otherAt = children[i] == other ? static_cast<int>(i) : otherAt;
  }
  XFree(children);
  return at >= 0 && otherAt >= 0 && at > otherAt;
}

// Tools open and close on several threads at once, each on connections of its own: each lists its
// overlay while another program's window comes up over it, and the overlay ends above that window.
TEST(TopmostWindowsThreadsTest, OverlaysListedOnManyThreadsComeBackAboveOtherProgramsWindows) {
  if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "no Xvfb";
  corvane::test::XvfbDisplay xvfb;
  ASSERT_TRUE(xvfb.Start("640x480"));
  constexpr int kThreads = 4;
  constexpr int kRounds = 8;
  std::atomic<int> covered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&covered] {
      for (int round = 0; round < kRounds; ++round) {
        Display* tool = DisplayConnections::Open([](Display* display) {
          int eventBase = 0;
          int errorBase = 0;
          XShapeQueryExtension(display, &eventBase, &errorBase);
        });
        Display* program = DisplayConnections::Open();
        if (tool == nullptr || program == nullptr) {
          ++covered;
          continue;
        }
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        const Window overlay = XCreateWindow(tool, DefaultRootWindow(tool), 0, 0, 100, 100, 0, CopyFromParent,
                                             InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        XShapeCombineRectangles(tool, overlay, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        XMapRaised(tool, overlay);
        XSync(tool, False);
        TopmostWindows::Add(overlay);
        const Window cover = XCreateSimpleWindow(program, DefaultRootWindow(program), 0, 0, 200, 200, 0, 0, 0);
        XMapRaised(program, cover);
        XSync(program, False);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!IsOver(tool, overlay, cover) && std::chrono::steady_clock::now() < giveUp) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        covered += IsOver(tool, overlay, cover) ? 0 : 1;
        TopmostWindows::Remove(overlay);
        XDestroyWindow(program, cover);
        XDestroyWindow(tool, overlay);
        XSync(program, False);
        XSync(tool, False);
        DisplayConnections::Close(program);
        DisplayConnections::Close(tool);
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(covered, 0) << "overlays left under another program's window";
}

// The session locks and unlocks on one thread while tools come and go on others: once it is
// unlocked for good, every overlay still listed is on the screen.
TEST(TopmostWindowsThreadsTest, OverlaysListedWhileTheSessionLocksAndUnlocksAreShownAtTheEnd) {
  if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "no Xvfb";
  corvane::test::XvfbDisplay xvfb;
  ASSERT_TRUE(xvfb.Start("640x480"));
  constexpr int kThreads = 3;
  constexpr int kRounds = 6;
  std::atomic<int> toolsDone{0};
  std::atomic<bool> unlocked{false};
  std::thread locking([&] {
    for (int change = 0; toolsDone < kThreads && change < 400; ++change) {
      TopmostWindows::SetSessionLocked(change % 2 == 0);
      TopmostWindows::LeavesAbove(0);
    }
    TopmostWindows::SetSessionLocked(false);
    unlocked = true;
  });
  std::atomic<int> hidden{0};
  std::vector<std::thread> tools;
  for (int t = 0; t < kThreads; ++t) {
    tools.emplace_back([&] {
      Display* tool = DisplayConnections::Open();
      if (tool == nullptr) {
        ++hidden;
        ++toolsDone;
        return;
      }
      std::vector<Window> kept;
      for (int round = 0; round < kRounds; ++round) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        const Window overlay = XCreateWindow(tool, DefaultRootWindow(tool), 0, 0, 50, 50, 0, CopyFromParent,
                                             InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        TopmostWindows::Add(overlay);
        XMapWindow(tool, overlay);
        XSync(tool, False);
        if (round % 2 == 0) {
          TopmostWindows::Remove(overlay);
          XDestroyWindow(tool, overlay);
          XSync(tool, False);
        } else {
          kept.push_back(overlay);
        }
      }
      ++toolsDone;
      while (!unlocked) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      for (Window overlay : kept) {
        XWindowAttributes attributes{};
        while (XGetWindowAttributes(tool, overlay, &attributes) && attributes.map_state != IsViewable &&
               std::chrono::steady_clock::now() < giveUp) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        hidden += attributes.map_state == IsViewable ? 0 : 1;
        TopmostWindows::Remove(overlay);
      }
      DisplayConnections::Close(tool);
    });
  }
  locking.join();
  for (std::thread& thread : tools) {
    thread.join();
  }
  EXPECT_EQ(hidden, 0) << "overlays left off the screen after the session was unlocked";
}

}  // namespace
