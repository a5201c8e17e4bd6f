#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "media/FrameSlots.h"
#include "media/WorkerGenerations.h"

namespace {

// The capture thread writes pictures whose every byte is the picture's number while the encoder
// thread reads: a read must never see a picture being written (mixed bytes), and the slot protocol
// must keep the two threads off the same buffer without a lock on the pixels.
TEST(ScreenSlotsThreadsTest, TheReaderNeverSeesAPictureBeingWritten) {
  constexpr int kWidth = 64;
  constexpr int kHeight = 32;
  constexpr int kPictures = 3000;
  FrameSlots slots;
  std::atomic<bool> written{false};
  std::thread writer([&] {
    std::vector<uint8_t> picture(kWidth * kHeight * 4);
    int16_t slot = 0;
    for (int n = 1; n <= kPictures; ++n) {
      std::fill(picture.begin(), picture.end(), static_cast<uint8_t>(n));
      slot = slots.NextWriteSlot(slot);
      slots.Write(slot, picture.data(), kWidth, kHeight, kWidth * 4);
      slots.Publish(slot);
    }
    written = true;
  });
  int torn = 0;
  int reads = 0;
  while (!written || reads == 0) {
    const FrameSlot* slot = slots.BeginRead();
    if (slot != nullptr) {
      ++reads;
      for (uint32_t i = 1; i < slot->capacity; ++i) {
        if (slot->pixels[i] != slot->pixels[0]) {
          ++torn;
          break;
        }
      }
      slots.EndRead();
    }
  }
  writer.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}

// Starts and stops from two threads: every stop returns once the workers started before it ended,
// and workers of a later start keep working.
TEST(ScreenSlotsThreadsTest, AStopWaitsOnlyForTheWorkersStartedBeforeIt) {
  WorkerGenerations workers;
  std::vector<std::thread> threads;
  std::atomic<int> running{0};
  for (int round = 0; round < 50; ++round) {
    const uint64_t generation = workers.Begin();
    threads.emplace_back([&, generation] {
      ++running;
      while (workers.IsCurrent(generation)) std::this_thread::yield();
      --running;
      workers.End(generation);
    });
    std::thread stopper([&] { workers.WaitEnded(workers.Retire()); });
    stopper.join();
    EXPECT_FALSE(workers.IsCurrent(generation));
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(workers.AnyAlive());
  EXPECT_EQ(running, 0);
}

}  // namespace
