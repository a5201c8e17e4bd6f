#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/notify/Singleton.h"
#include "media/SDLMediaDisplay.h"
#include "media/SDLMessageThread.h"
#include "media/tests/SolidFrames.h"
#include "media/tests/VideoScreen.h"
#include "tests/support/TestRoot.h"
#include "tests/support/XvfbDisplay.h"

#include "tests/support/X11Desk.h"

namespace {

using corvane::test::FramePump;
using corvane::test::SolidFrame;
using corvane::test::VideoScreen;

constexpr char kTitle[] = "Corvane_VideoShow";

// A private 1920 x 1200 X screen with no window manager.
class SDLMediaDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    if (!VideoScreen::Installed()) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE(xvfb_.Start("1920x1200"));
  }

  // SDL lets go of the X server before the server ends.
  void TearDown() override { Singleton<SDLMessageThread>::Instance()->Stop(); }

  // Where a screenshot is kept for a person to look at: CORVANE_SCREENSHOT_DIR when set.
  std::string Shot(const char* name) const {
    const char* folder = std::getenv("CORVANE_SCREENSHOT_DIR");
    return std::string(folder != nullptr ? folder : corvane::test::TestRoot()) + "/" + name + ".png";
  }

  corvane::test::XvfbDisplay xvfb_;
  VideoScreen screen_;
};

TEST_F(SDLMediaDisplayTest, A720pFrameFillsTheWidthBetweenBlackBandsWithTheButtonsBottomLeft) {
  SDLMediaDisplay display;
  ASSERT_TRUE(display.OpenWindow());
  FramePump pump(display, SolidFrame(1280, 720));
  ASSERT_TRUE(screen_.WaitUntilSeen([&] { return screen_.At(960, 600).Red(); }));
  screen_.Grab(Shot("letterbox"));

  for (int x : {0, 960, 1919}) {
    EXPECT_TRUE(screen_.At(x, 0).Black()) << x;
    EXPECT_TRUE(screen_.At(x, 59).Black()) << x;
    EXPECT_TRUE(screen_.At(x, 60).Red()) << x;
    EXPECT_TRUE(screen_.At(x, 1100).Red()) << x;
  }
  for (int x : {300, 1919}) {
    EXPECT_TRUE(screen_.At(x, 1139).Red()) << x;
    EXPECT_TRUE(screen_.At(x, 1140).Black()) << x;
    EXPECT_TRUE(screen_.At(x, 1199).Black()) << x;
  }
  // Close button from x 6, minimise button from x 84, both from y 1128, 78 x 66 each.
  EXPECT_TRUE(screen_.At(5, 1131).Red());
  EXPECT_TRUE(screen_.At(6, 1128).ButtonGrey());
  EXPECT_TRUE(screen_.At(83, 1193).ButtonGrey());
  EXPECT_TRUE(screen_.At(84, 1128).ButtonGrey());
  EXPECT_TRUE(screen_.At(161, 1193).ButtonGrey());
  EXPECT_TRUE(screen_.At(162, 1131).Red());
  EXPECT_TRUE(screen_.At(60, 1127).Red());
  EXPECT_TRUE(screen_.At(60, 1194).Black());
  display.Close();
}

struct TurnCase {
  const char* name;
  int frameWidth, frameHeight;
  std::vector<std::pair<int, int>> red;
  std::vector<std::pair<int, int>> black;
};

class SDLMediaDisplayTurnTest : public SDLMediaDisplayTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(SDLMediaDisplayTurnTest, TheWholeTurnedPictureIsOnScreen) {
  const TurnCase& c = GetParam();
  SDLMediaDisplay display;
  display.SetRotation(90);
  ASSERT_TRUE(display.OpenWindow());
  FramePump pump(display, SolidFrame(c.frameWidth, c.frameHeight));
  ASSERT_TRUE(screen_.WaitUntilSeen([&] { return screen_.At(960, 600).Red(); }));
  screen_.Grab(Shot(c.name));
  for (const auto& [x, y] : c.red) EXPECT_TRUE(screen_.At(x, y).Red()) << x << "," << y;
  for (const auto& [x, y] : c.black) EXPECT_TRUE(screen_.At(x, y).Black()) << x << "," << y;
  display.Close();
}

INSTANTIATE_TEST_SUITE_P(
    Turns, SDLMediaDisplayTurnTest,
    ::testing::Values(
        // On screen 675 x 1200 from x 622: the turned landscape frame stands upright, whole.
        TurnCase{"Landscape", 1280, 720, {{960, 1}, {960, 1198}, {626, 600}, {1293, 600}}, {{600, 600}, {1320, 600}}},
        // On screen 1920 x 1080 from y 60.
        TurnCase{"Portrait", 720, 1280, {{2, 62}, {1917, 62}, {1917, 1137}, {960, 600}}, {{960, 30}, {1900, 1170}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SDLMediaDisplayTest, TheCloseButtonClosesTheWindowAndRunsTheCallbackOnceOffTheSdlThread) {
  SDLMediaDisplay display;
  std::atomic<int> closes{0};
  std::atomic<bool> onSdlThread{false};
  display.SetCloseCallback([&] {
    onSdlThread.store(Singleton<SDLMessageThread>::Instance()->InThread());
    closes.fetch_add(1);
  });
  ASSERT_TRUE(display.OpenWindow());
  {
    FramePump pump(display, SolidFrame(1280, 720));
    ASSERT_TRUE(screen_.WaitUntilSeen([&] { return screen_.At(960, 600).Red(); }));
    ASSERT_TRUE(VideoScreen::Click(40, 1160));
    ASSERT_TRUE(VideoScreen::WaitFor([&] { return closes.load() > 0; }));
  }
  EXPECT_FALSE(onSdlThread.load());
  EXPECT_TRUE(VideoScreen::Windows(kTitle).empty());
  EXPECT_FALSE(display.IsShown());
  EXPECT_EQ(closes.load(), 1);
}

TEST_F(SDLMediaDisplayTest, ACloseCallbackMayCloseAndReopenTheWindow) {
  SDLMediaDisplay display;
  std::atomic<bool> reopened{false};
  display.SetCloseCallback([&] {
    display.Close();
    reopened.store(display.OpenWindow());
  });
  ASSERT_TRUE(display.OpenWindow());
  FramePump pump(display, SolidFrame(1280, 720));
  ASSERT_TRUE(screen_.WaitUntilSeen([&] { return screen_.At(960, 600).Red(); }));
  ASSERT_TRUE(VideoScreen::Click(40, 1160));
  ASSERT_TRUE(VideoScreen::WaitFor([&] { return reopened.load(); }));
  EXPECT_TRUE(VideoScreen::WaitFor([&] { return display.IsShown(); })) << "the pump's frames show the new window";
  EXPECT_EQ(VideoScreen::Windows(kTitle).size(), 1u);
  display.Close();
}

TEST_F(SDLMediaDisplayTest, AClickClosesOnlyItsOwnWindow) {
  SDLMediaDisplay below;
  SDLMediaDisplay above;
  std::atomic<int> belowCloses{0};
  std::atomic<int> aboveCloses{0};
  below.SetCloseCallback([&] { belowCloses.fetch_add(1); });
  above.SetCloseCallback([&] { aboveCloses.fetch_add(1); });
  ASSERT_TRUE(below.OpenWindow());
  {
    FramePump pump(below, SolidFrame(1280, 720));
    ASSERT_TRUE(screen_.WaitUntilSeen([&] { return screen_.At(960, 600).Red(); }));
  }
  static constexpr uint8_t kBlue[3] = {32, 240, 118};
  ASSERT_TRUE(above.OpenWindow());
  FramePump pump(above, SolidFrame(1280, 720, kBlue));
  ASSERT_TRUE(screen_.WaitUntilSeen([&] { return screen_.At(960, 600).b > 180; }));

  ASSERT_TRUE(VideoScreen::Click(40, 1160));
  ASSERT_TRUE(VideoScreen::WaitFor([&] { return aboveCloses.load() > 0; }));
  EXPECT_TRUE(screen_.WaitUntilSeen([&] { return screen_.At(960, 600).Red(); })) << "the lower window is left";
  EXPECT_EQ(belowCloses.load(), 0);
  EXPECT_TRUE(below.IsShown());
  EXPECT_EQ(VideoScreen::Windows(kTitle).size(), 1u);
  below.Close();
}

TEST_F(SDLMediaDisplayTest, OpeningAnOpenWindowChangesNothing) {
  SDLMediaDisplay display;
  ASSERT_TRUE(display.OpenWindow());
  ASSERT_TRUE(display.OpenWindow());
  EXPECT_EQ(VideoScreen::Windows(kTitle).size(), 1u);
  display.Close();
  EXPECT_TRUE(VideoScreen::Windows(kTitle).empty());
}

TEST_F(SDLMediaDisplayTest, TheWindowStaysHiddenUntilTheFirstFrameAndShowsOncePerOpening) {
  SDLMediaDisplay display;
  std::atomic<int> shown{0};
  display.SetShownCallback([&] { shown.fetch_add(1); });
  for (int opening = 1; opening <= 2; ++opening) {
    ASSERT_TRUE(display.OpenWindow());
    EXPECT_EQ(VideoScreen::Windows(kTitle).size(), 1u);
    EXPECT_TRUE(VideoScreen::Windows(kTitle, true).empty()) << "hidden before the first frame";
    EXPECT_FALSE(display.IsShown());
    {
      FramePump pump(display, SolidFrame(1280, 720));
      ASSERT_TRUE(VideoScreen::WaitFor([&] { return shown.load() == opening; }));
      ASSERT_TRUE(screen_.WaitUntilSeen([&] { return screen_.At(960, 600).Red(); }));
    }
    EXPECT_TRUE(display.IsShown());
    EXPECT_EQ(VideoScreen::Windows(kTitle, true).size(), 1u);
    display.Close();
  }
  EXPECT_EQ(shown.load(), 2);
}

TEST_F(SDLMediaDisplayTest, TextModeShowsCentredWhiteTextAndIgnoresFrames) {
  SDLMediaDisplay display;
  ASSERT_TRUE(display.OpenWindow());
  display.ShowUnsupportedText("http://example.invalid/v.mp4", 0.0f);
  FramePump pump(display, SolidFrame(1280, 720));
  const auto whiteNearCentre = [&] {
    int white = 0;
    for (int y = 560; y < 640; y += 2) {
      for (int x = 400; x < 1520; x += 2) white += screen_.At(x, y).White() ? 1 : 0;
    }
    return white > 200;
  };
  ASSERT_TRUE(screen_.WaitUntilSeen(whiteNearCentre));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // frames keep coming meanwhile
  ASSERT_TRUE(screen_.Grab(Shot("text")));
  EXPECT_TRUE(whiteNearCentre());
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{300, 600}, {1620, 600}, {960, 400}, {960, 800}}) {
    EXPECT_TRUE(screen_.At(x, y).Black()) << x << "," << y;
  }
  EXPECT_TRUE(display.LeaveTextMode());
  EXPECT_TRUE(screen_.WaitUntilSeen([&] { return screen_.At(960, 600).Red(); })) << "frames show again";
  EXPECT_FALSE(display.LeaveTextMode());
  display.Close();
}

TEST_F(SDLMediaDisplayTest, FramesWithoutAWindowOrMalformedOnesChangeNothing) {
  SDLMediaDisplay display;
  const SolidFrame frame(64, 64);
  frame.ShowOn(display);  // before any window
  ASSERT_TRUE(display.OpenWindow());
  const std::vector<uint8_t> plane(64 * 64, 0);
  display.DisplayYUVFrame(plane.data(), 64, plane.data(), 32, plane.data(), 32, 0, 64);
  display.DisplayYUVFrame(plane.data(), 64, plane.data(), 32, plane.data(), 32, 9000, 64);
  display.DisplayYUVFrame(nullptr, 64, plane.data(), 32, plane.data(), 32, 64, 64);
  display.DisplayYUVFrame(plane.data(), 63, plane.data(), 32, plane.data(), 32, 64, 64);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(display.IsShown()) << "nothing was drawn";
  FramePump pump(display, SolidFrame(1280, 720));
  EXPECT_TRUE(screen_.WaitUntilSeen([&] { return screen_.At(960, 600).Red(); })) << "the next good frame is drawn";
  display.Close();
  frame.ShowOn(display);  // after the close
  EXPECT_FALSE(display.IsShown());
}

// The threads are what is tried here: a small screen and the software renderer keep fifty
// openings quick on a busy machine.
TEST(SDLMediaDisplayStressTest, FourPushingThreadsWhileTheOwnerOpensAndClosesTenTimes) {
  if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  if (!VideoScreen::Installed()) GTEST_SKIP() << "xdotool is not installed";
  corvane::test::XvfbDisplay xvfb;
  ASSERT_TRUE(xvfb.Start("640x480"));
  ::setenv("SDL_RENDER_DRIVER", "software", 1);
  SDLMediaDisplay display;
  std::atomic<bool> stop{false};
  std::vector<std::thread> pushers;
  for (int i = 0; i < 4; ++i) {
    pushers.emplace_back([&, i] {
      const SolidFrame frame(320 + 64 * i, 180 + 36 * i);
      while (!stop.load()) {
        frame.ShowOn(display);
        display.SetRotation(90 * i);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  int opened = 0;
  for (int round = 0; round < 10; ++round) {
    opened += display.OpenWindow() ? 1 : 0;
    display.Close();
  }
  stop.store(true);
  for (auto& pusher : pushers) pusher.join();
  EXPECT_EQ(opened, 10);
  EXPECT_TRUE(VideoScreen::Windows(kTitle).empty());
  Singleton<SDLMessageThread>::Instance()->Stop();
}

// SDL refuses an event its filter drops, as it refuses one when its queue is full: the wake-up of
// the first request is lost, the second request's wake-up runs both.
TEST_F(SDLMediaDisplayTest, AWakeUpThatCouldNotBePushedIsPushedAgainWithTheNextRequest) {
  SDLMessageThread* thread = Singleton<SDLMessageThread>::Instance();
  ASSERT_TRUE(thread->Start());
  std::atomic<bool> first{false};
  SDL_SetEventFilter([](void*, SDL_Event*) { return 0; }, nullptr);
  thread->Post([&] { first.store(true); });
  SDL_SetEventFilter(nullptr, nullptr);
  EXPECT_TRUE(thread->Call([] { return true; }, std::chrono::seconds(10)));
  EXPECT_TRUE(first.load());
}

TEST_F(SDLMediaDisplayTest, UnderAWindowManagerMinimiseThenRestoreDrawsTheLastFrameAgain) {
  if (::access(corvane::test::X11Desk::kOpenbox, X_OK) != 0) GTEST_SKIP() << "openbox is not installed";
  corvane::test::X11Desk desk;
  ASSERT_TRUE(desk.Ok());
  ASSERT_TRUE(desk.StartWindowManager());
  SDLMediaDisplay display;
  ASSERT_TRUE(display.OpenWindow());
  {
    FramePump pump(display, SolidFrame(1280, 720));
    ASSERT_TRUE(screen_.WaitUntilSeen([&] { return screen_.At(960, 600).Red(); }));
  }
  ASSERT_TRUE(VideoScreen::Click(120, 1160));  // the minimise button
  ASSERT_TRUE(VideoScreen::WaitFor([] { return VideoScreen::Windows(kTitle, true).empty(); }));
  ASSERT_TRUE(screen_.WaitUntilSeen([&] { return !screen_.At(960, 600).Red(); }));

  const std::vector<std::string> windows = VideoScreen::Windows(kTitle);
  ASSERT_EQ(windows.size(), 1u);
  ASSERT_TRUE(VideoScreen::Xdotool({"windowactivate", windows.front()}));
  EXPECT_TRUE(screen_.WaitUntilSeen([&] { return screen_.At(960, 600).Red(); })) << "no frame came meanwhile";
  screen_.Grab(Shot("restored"));
  display.Close();
}

}  // namespace
