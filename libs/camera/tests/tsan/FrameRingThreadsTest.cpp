#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "libs/camera/capture/FrameRing.h"

namespace {

// The streaming thread fills the ring with numbered frames while the host takes and releases them:
// every frame the host holds is whole, and the numbers only grow.
TEST(FrameRingThreadsTest, TheHostNeverGetsASlotBeingWritten) {
  constexpr std::size_t kWords = 1024;
  constexpr uint32_t kFrames = 20000;
  FrameRing ring(kWords * sizeof(uint32_t));
  ASSERT_TRUE(ring.Ok());
  std::atomic<bool> done{false};
  std::thread streaming([&] {
    std::vector<uint32_t> frame(kWords);
    for (uint32_t number = 1; number <= kFrames; ++number) {
      std::fill(frame.begin(), frame.end(), number);
      ring.Put(reinterpret_cast<const uint8_t*>(frame.data()), frame.size() * sizeof(uint32_t));
    }
    done = true;
  });
  uint32_t last = 0, taken = 0;
  std::vector<uint32_t> copy(kWords);
  while (!done.load() || taken == 0) {
    std::size_t length = 0;
    const uint8_t* data = ring.Take(length);
    if (data == nullptr) {
      std::this_thread::yield();
      continue;
    }
    ASSERT_EQ(length, kWords * sizeof(uint32_t));
    std::memcpy(copy.data(), data, length);
    ASSERT_TRUE(ring.Release());
    ASSERT_EQ(std::count(copy.begin(), copy.end(), copy[0]), static_cast<long>(kWords)) << "a torn frame";
    ASSERT_GT(copy[0], last) << "frames in order";
    last = copy[0];
    ++taken;
  }
  streaming.join();
}

}  // namespace
