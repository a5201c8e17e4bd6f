#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "core/notify/Singleton.h"
#include "media/SDLAudioPlayer.h"
#include "media/SDLMediaDisplay.h"
#include "media/SDLMessageThread.h"
#include "media/tests/SolidFrames.h"
#include "tests/support/XvfbDisplay.h"

namespace {

TEST(VideoWindowThreadsTest, FourPushersWhileTheOwnerOpensAndClosesFiftyTimes) {
  if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  corvane::test::XvfbDisplay xvfb;
  // The threads are what is tried here; a small screen drawn by the software renderer keeps the
  // sanitizer's run short.
  ASSERT_TRUE(xvfb.Start("640x480"));
  ::setenv("SDL_RENDER_DRIVER", "software", 1);
  // SDL would put that renderer's window on an OpenGL texture (llvmpipe under Xvfb), whose context
  // costs the SDL thread about a second per opening under the sanitizer; plain X shows it as well.
  ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  {
    SDLMediaDisplay display;
    std::atomic<int> shown{0};
    display.SetShownCallback([&] { shown.fetch_add(1); });
    display.SetCloseCallback([] {});
    std::atomic<bool> stop{false};
    std::vector<std::thread> pushers;
    for (int i = 0; i < 4; ++i) {
      pushers.emplace_back([&, i] {
        // Made once: under the sanitizer each allocation of this size maps and releases shadow
        // memory, whose TLB shootdowns stall every thread of the process, the SDL thread too.
        const corvane::test::SolidFrame frame(320 + 64 * i, 180 + 36 * i);
        while (!stop.load()) {
          frame.ShowOn(display);
          display.SetRotation(90 * i);
          (void)display.IsShown();
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
    }
    int opened = 0;
    for (int round = 0; round < 50; ++round) {
      opened += display.OpenWindow() ? 1 : 0;
      if (round % 10 == 0) display.ShowUnsupportedText("", 0.0f);
      if (round % 10 == 5) display.LeaveTextMode();
      display.Close();
    }
    stop.store(true);
    for (auto& pusher : pushers) pusher.join();
    EXPECT_EQ(opened, 50);
  }
  Singleton<SDLMessageThread>::Instance()->Stop();
}

TEST(AudioPlayerThreadsTest, PushesAndVolumeWhileTheOwnerOpensAndCloses) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  SDLAudioPlayer player;
  std::atomic<bool> stop{false};
  std::thread pusher([&] {
    const std::vector<uint8_t> pcm(4096, 1);
    while (!stop.load()) {
      player.PushPCM(pcm.data(), pcm.size());
      player.SetVolume(0.25f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(player.Open(16, 2, 44100));
    ASSERT_TRUE(player.Resume());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    player.Close();
  }
  stop.store(true);
  pusher.join();
}

}  // namespace
