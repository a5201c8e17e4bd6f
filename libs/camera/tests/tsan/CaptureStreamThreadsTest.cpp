#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "libs/camera/capture/CaptureStream.h"
#include "libs/camera/sim/SimStream.h"

namespace {

std::atomic<int> previewCalls{0};

void CountPreview(uint8_t*, int32_t, const FrameInfo*) { ++previewCalls; }

// The streaming thread converts the simulated camera's frames and fills the ring while the host
// takes and releases them.
TEST(CaptureStreamThreadsTest, TheHostTakesFramesWhileTheStreamingThreadFillsTheRing) {
  const CameraBackend::VideoFormat format{320, 240, 16, 2, {}};
  auto present = std::make_shared<std::atomic<bool>>(true);
  auto callbacks = std::make_shared<StreamCallbacks>();
  ASSERT_TRUE(callbacks->Add(CountPreview));
  auto capture = CaptureStream::Start(std::make_unique<SimStream>(format, std::chrono::milliseconds(1), present),
                                      format, true, true, callbacks);
  ASSERT_NE(capture, nullptr);
  int taken = 0;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (taken < 50 && std::chrono::steady_clock::now() < giveUp) {
    std::size_t length = 0;
    if (capture->Ring()->Take(length) == nullptr) continue;
    EXPECT_EQ(length, 320u * 240 * 3);
    ASSERT_TRUE(capture->Ring()->Release());
    ++taken;
  }
  capture.reset();
  EXPECT_EQ(taken, 50);
  EXPECT_GE(previewCalls.load(), taken) << "every frame taken went through the callback first";
}

// The host triggers still photos while the streaming thread streams: each trigger reaches the
// still sink once, with the converted frame and its header, on the streaming thread.
TEST(CaptureStreamThreadsTest, EachStillTriggerReachesTheSinkOnce) {
  const CameraBackend::VideoFormat format{320, 240, 16, 2, {}};
  auto present = std::make_shared<std::atomic<bool>>(true);
  auto capture = CaptureStream::Start(std::make_unique<SimStream>(format, std::chrono::milliseconds(1), present),
                                      format, true, true, std::make_shared<StreamCallbacks>());
  ASSERT_NE(capture, nullptr);
  std::mutex mutex;
  std::condition_variable arrived;
  int stills = 0;
  for (int trigger = 1; trigger <= 20; ++trigger) {
    capture->TriggerStill([&](uint8_t* data, std::size_t length, const BitmapInfoHeader& header) {
      EXPECT_NE(data, nullptr);
      EXPECT_EQ(length, 320u * 240 * 3);
      EXPECT_EQ(header.width, 320);
      std::lock_guard<std::mutex> lock(mutex);
      ++stills;
      arrived.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(60), [&] { return stills >= trigger; }));
  }
  capture.reset();
  EXPECT_EQ(stills, 20) << "no trigger reached the sink twice";
}

}  // namespace
