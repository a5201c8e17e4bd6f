// gtest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/DisplayConnections.h"
#include "platform/desktop/X11Errors.h"
#include "tests/support/LogCapture.h"
#include "tests/support/XvfbDisplay.h"

namespace platform::desktop {
namespace {

// A window id no client has made: every request about it fails with BadWindow.
constexpr Window kNoWindow = 0x3fffff;

std::atomic<int> g_othersErrors{0};

int OthersHandler(Display*, XErrorEvent*) {
  ++g_othersErrors;
  return 0;
}

// Cuts the connection once the server has answered its second request since this was set: in a
// shape query, the answers about the shape and the generic-event extensions, before libXext asks
// the latter's version.
int g_answers = 0;

int CutAfterTwoAnswers(Display* display) {
  if (++g_answers == 2) ::shutdown(ConnectionNumber(display), SHUT_RDWR);
  return 0;
}

int XErrorLines(corvane::test::LogCapture& log) {
  int lines = 0;
  for (const std::string& line : log.Lines()) {
    lines += line.find("X error") != std::string::npos ? 1 : 0;
  }
  return lines;
}

class X11ErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    xvfb_ = std::make_unique<corvane::test::XvfbDisplay>();
    ASSERT_TRUE(xvfb_->Start("320x240"));
    g_othersErrors = 0;
  }

  std::unique_ptr<corvane::test::XvfbDisplay> xvfb_;
};

TEST_F(X11ErrorsTest, AnErrorGoesToWhoExpectsItOnItsConnectionAndIsLoggedOnlyWhenNobodyDoes) {
  Display* own = DisplayConnections::Open();
  ASSERT_NE(own, nullptr);
  corvane::test::LogCapture log;
  {
    X11Errors::Expected windowGone(own);
    XMapWindow(own, kNoWindow);
    EXPECT_EQ(windowGone.Sync(), BadWindow);
  }
  EXPECT_EQ(XErrorLines(log), 0);
  XMapWindow(own, kNoWindow);  // nobody expects it
  XSync(own, False);
  EXPECT_EQ(XErrorLines(log), 1);
  {
    X11Errors::Expected nothingWrong(own);
    XMapWindow(own, DefaultRootWindow(own));
    EXPECT_EQ(nothingWrong.Sync(), 0);
  }
  DisplayConnections::Close(own);
}

TEST_F(X11ErrorsTest, TwoThreadsEachGetTheirOwnErrorsAndAnotherLibrarysConnectionKeepsItsHandler) {
  // Another library's connection and handler, put in after ours, as Qt's X platform does; ours is
  // installed again when the next connection of the program's own opens.
  Display* others = XOpenDisplay(nullptr);
  ASSERT_NE(others, nullptr);
  XSetErrorHandler(OthersHandler);
  corvane::test::LogCapture log;
  constexpr int kRounds = 50;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&wrong, t] {
      Display* own = DisplayConnections::Open();
      for (int round = 0; round < kRounds; ++round) {
        X11Errors::Expected expected(own);
        if ((round + t) % 2 == 0) {
          XMapWindow(own, kNoWindow);
        } else {
          XMapWindow(own, DefaultRootWindow(own));
        }
        const int error = expected.Sync();
        wrong += error != ((round + t) % 2 == 0 ? BadWindow : 0) ? 1 : 0;
      }
      DisplayConnections::Close(own);
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  XMapWindow(others, kNoWindow);
  XSync(others, False);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(XErrorLines(log), 0);
  EXPECT_EQ(g_othersErrors, 1);
  XCloseDisplay(others);
}

// A library's handler that hands on what it does not expect to the handler it found, as the
// camera library's does.
XErrorHandler g_libraryFound = nullptr;
std::atomic<int> g_librarysErrors{0};

int LibraryHandler(Display* display, XErrorEvent* event) {
  ++g_librarysErrors;
  return g_libraryFound != nullptr ? g_libraryFound(display, event) : 0;
}

TEST_F(X11ErrorsTest, EveryHandlerPutInBeforeKeepsItsPlaceInTheChain) {
  // Qt's, ours, a library's over ours, ours again (at the next connection of the program's own).
  Display* others = XOpenDisplay(nullptr);
  ASSERT_NE(others, nullptr);
  XSetErrorHandler(OthersHandler);
  Display* first = DisplayConnections::Open();
  g_libraryFound = XSetErrorHandler(LibraryHandler);
  g_librarysErrors = 0;
  Display* second = DisplayConnections::Open();
  corvane::test::LogCapture log;
  XMapWindow(others, kNoWindow);
  XSync(others, False);
  EXPECT_EQ(g_librarysErrors, 1);
  EXPECT_EQ(g_othersErrors, 1) << "Qt's handler fell out of the chain";
  EXPECT_EQ(XErrorLines(log), 0);
  DisplayConnections::Close(second);
  DisplayConnections::Close(first);
  XCloseDisplay(others);
}

TEST_F(X11ErrorsTest, AConnectionWhoseServerGoesAwayIsNotedAndTheProgramGoesOn) {
  Display* own = DisplayConnections::Open();
  ASSERT_NE(own, nullptr);
  corvane::test::LogCapture log;
  xvfb_.reset();  // the server ends
  XSync(own, False);
  EXPECT_TRUE(X11Errors::Broken(own));
  XSync(own, False);  // again: no new line
  int lines = 0;
  for (const std::string& line : log.Lines()) {
    lines += line.find("connection to the X server broke") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(lines, 1);
  DisplayConnections::Close(own);
}

TEST_F(X11ErrorsTest, AConnectionLostOnOneThreadIsStillUsedAndClosedOnAnother) {
  // As a window thread that finds its server gone and ends, and its owner that then cleans up:
  // Xlib leaves the connection locked for the thread that found the loss.
  Display* own = DisplayConnections::Open();
  ASSERT_NE(own, nullptr);
  xvfb_.reset();
  // The finder lives on until the other is done, or the other could be given its thread id.
  std::promise<void> found;
  std::promise<void> done;
  std::thread finder([own, &found, &done] {
    XSync(own, False);
    found.set_value();
    done.get_future().wait();
  });
  found.get_future().wait();
  // Not an assertion: the finder is let go and joined whatever is found.
  EXPECT_TRUE(X11Errors::Broken(own));
  // Shared with the closer, which outlives the case when it waits on the lost connection for ever.
  const auto closed = std::make_shared<std::promise<void>>();
  std::future<void> closing = closed->get_future();
  std::thread([own, closed] {
    XMapWindow(own, DefaultRootWindow(own));
    XSync(own, False);
    DisplayConnections::Close(own);
    closed->set_value();
  }).detach();
  EXPECT_EQ(closing.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "the other thread waits for the lost connection";
  done.set_value();
  finder.join();
}

TEST_F(X11ErrorsTest, ALibrarysConnectionLostOnAThreadOfItsOwnEndsTheProgramAtOnceWithXlibsStatus) {
  // Xlib would end the process from that thread and its destructors would run beside the main
  // one's work; an exit that ran them would give another status here.
  EXPECT_EXIT(
      {
        Display* own = DisplayConnections::Open();  // the program's handlers in place
        Display* foreign = XOpenDisplay(nullptr);
        if (own == nullptr || foreign == nullptr) std::_Exit(2);
        std::atexit([] { std::_Exit(3); });
        ::shutdown(ConnectionNumber(foreign), SHUT_RDWR);
        std::thread([foreign] { XSync(foreign, False); }).join();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1), "on a thread of its own: the program ends");
}

TEST_F(X11ErrorsTest, AConnectionLostWhileItIsSetUpEndsTheProgramAtOnce) {
  // libXext frees the connection's generic-event record when its version query finds the server
  // gone, and frees it again when the connection closes: a program that went on would do that.
  EXPECT_EXIT(
      {
        std::atexit([] { std::_Exit(3); });
        std::thread([] {
          Display* own = DisplayConnections::Open([](Display* d) {
            XSetAfterFunction(d, CutAfterTwoAnswers);
            int eventBase = 0;
            int errorBase = 0;
            XShapeQueryExtension(d, &eventBase, &errorBase);
          });
          DisplayConnections::Close(own);
        }).join();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1), "on a thread of its own: the program ends");
}

}  // namespace
}  // namespace platform::desktop
