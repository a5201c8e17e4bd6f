#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "media/FrameScaler.h"
#include "media/FrameSlots.h"
#include "media/WorkerGenerations.h"

namespace {

// The capture thread writes grey pictures, each far from the one before, while the encoder thread
// reads: a read must never see a picture being written (rows of two pictures in one plane), and the
// slot protocol must keep the two threads off the same buffer without a lock on the pictures.
TEST(ScreenSlotsThreadsTest, TheReaderNeverSeesAPictureBeingWritten) {
  constexpr int kWidth = 64;
  constexpr int kHeight = 32;
  constexpr int kPictures = 3000;
  FrameSlots slots;
  std::atomic<bool> written{false};
  std::thread writer([&] {
    FrameScaler scaler;
    std::vector<uint8_t> picture(kWidth * kHeight * 4);
    int16_t slot = 0;
    for (int n = 1; n <= kPictures; ++n) {
      std::fill(picture.begin(), picture.end(), static_cast<uint8_t>(n * 37));
      slot = slots.NextWriteSlot(slot);
      if (!slots.Write(slot, picture.data(), kWidth, kHeight, kWidth * 4, scaler)) {
        ADD_FAILURE() << "picture " << n << " not stretched";
        break;
      }
      slots.Publish(slot);
    }
    written = true;
  });
  int torn = 0;
  int reads = 0;
  while (!written || (reads == 0 && slots.LatestIndex() >= 0)) {
    const FrameSlot* slot = slots.BeginRead();
    if (slot != nullptr) {
      ++reads;
      const x264_image_t image = FrameScaler::InputOf(slot->streamPicture.get());
      for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? X264Stream::kHeight : X264Stream::kHeight / 2;
        const uint8_t* first = image.plane[plane];
        bool same = true;
        // The stretch of an even picture may differ by a step at its edges; pictures differ by 30 or more.
        for (int row = 1; row < rows && same; ++row)
          same = std::abs(first[row * image.i_stride[plane]] - first[0]) <= 2;
        torn += !same;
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
