#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "media/StreamByteBudget.h"
#include "media/StreamUnitQueue.h"

namespace {

// Stream connections push video and audio units into queues that share one byte budget while the
// decoders pop them and a stop clears them: the budget must never pass its bound, and once every
// unit is gone it must hold nothing, whichever way each unit left.
TEST(StreamUnitQueueThreadsTest, TheSharedBudgetStaysWithinItsBoundAndEndsEmpty) {
  constexpr std::size_t kBound = 64 * 1024;
  constexpr int kUnits = 4000;
  StreamByteBudget budget(kBound);
  StreamUnitQueue video(16, budget, "video");
  StreamUnitQueue audio(16, budget, "audio");
  std::atomic<bool> pushing{true};
  std::atomic<bool> overBound{false};
  auto push = [&](StreamUnitQueue& queue, std::size_t bytes) {
    for (int n = 0; n < kUnits; ++n) {
      queue.Push(std::vector<uint8_t>(bytes, static_cast<uint8_t>(n)), n % 7 == 0);
      overBound = overBound || budget.Held() > kBound;
    }
  };
  auto decode = [&](StreamUnitQueue& queue) {
    StreamUnitQueue::Unit unit;
    while (pushing) {
      queue.Pop(unit, false);
    }
  };
  std::thread videoDecoder(decode, std::ref(video));
  std::thread audioDecoder(decode, std::ref(audio));
  std::thread firstConnection(push, std::ref(video), 6000);
  std::thread secondConnection(push, std::ref(video), 3000);
  std::thread audioConnection(push, std::ref(audio), 500);
  std::thread stopper([&] {
    for (int n = 0; n < 50; ++n) {
      video.Clear();
      audio.Clear();
      std::this_thread::yield();
    }
  });
  firstConnection.join();
  secondConnection.join();
  audioConnection.join();
  stopper.join();
  pushing = false;
  videoDecoder.join();
  audioDecoder.join();
  video.Clear();
  audio.Clear();
  EXPECT_FALSE(overBound);
  EXPECT_EQ(budget.Held(), 0u);
}

}  // namespace
