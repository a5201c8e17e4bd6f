#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>

#include "core/thread/BlockingQueue.h"

namespace {

class BlockingQueueTest : public ::testing::Test {
 protected:
  static constexpr size_t kPlaces = 500;
  void Fill() {
    for (size_t i = 0; i < kPlaces; ++i) {
      ASSERT_TRUE(queue_.Push(static_cast<int>(i)));
    }
  }
  int PopNow() {
    int item = -1;
    EXPECT_TRUE(queue_.Pop(item, false));
    return item;
  }
  BlockingQueue<int> queue_{kPlaces};
};

TEST_F(BlockingQueueTest, FullQueueHoldsItsPusherUntilAPop) {
  Fill();
  std::atomic<bool> pushed{false};
  std::thread pusher([&] {
    EXPECT_TRUE(queue_.Push(500));
    pushed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(pushed);
  EXPECT_EQ(PopNow(), 0);
  pusher.join();
  EXPECT_TRUE(pushed);
  EXPECT_EQ(queue_.Size(), kPlaces);
  for (int expected = 1; expected <= 500; ++expected) {
    ASSERT_EQ(PopNow(), expected);
  }
}

TEST_F(BlockingQueueTest, StopReleasesBlockedPusherAndPopperUntilClear) {
  Fill();
  std::thread pusher([&] { EXPECT_FALSE(queue_.Push(500)); });
  BlockingQueue<int> empty(1);
  std::thread popper([&] {
    int item = 0;
    EXPECT_FALSE(empty.Pop(item, true));
  });
  queue_.Stop();
  empty.Stop();
  pusher.join();
  popper.join();
  int item = 0;
  EXPECT_FALSE(queue_.Pop(item, true));
  EXPECT_FALSE(queue_.Push(1));

  queue_.Clear();
  EXPECT_EQ(queue_.Size(), 0u);
  EXPECT_TRUE(queue_.Push(7));
  EXPECT_EQ(PopNow(), 7);
  EXPECT_FALSE(queue_.Pop(item, false)) << "an empty queue, asked not to wait";
}

// Counts the items alive, so a test sees which ones the queue freed.
struct Tracked {
  explicit Tracked(std::atomic<int>& alive) : alive(alive) { ++alive; }
  ~Tracked() { --alive; }
  std::atomic<int>& alive;
};

TEST(BlockingQueueItemsTest, ItemsTheQueueDropsAreFreed) {
  std::atomic<int> alive{0};
  BlockingQueue<std::unique_ptr<Tracked>> queue(4);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(queue.Push(std::make_unique<Tracked>(alive)));
  }
  std::unique_ptr<Tracked> taken;
  ASSERT_TRUE(queue.Pop(taken, false));
  EXPECT_EQ(alive, 3);

  queue.Stop();
  EXPECT_FALSE(queue.Push(std::make_unique<Tracked>(alive)));
  EXPECT_EQ(alive, 3) << "a refused item";
  queue.Clear();
  EXPECT_EQ(alive, 1) << "cleared items";
  taken.reset();
  EXPECT_EQ(alive, 0);
}

}  // namespace
