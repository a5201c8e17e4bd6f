#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "libs/camera/CaptureStream.h"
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

}  // namespace
