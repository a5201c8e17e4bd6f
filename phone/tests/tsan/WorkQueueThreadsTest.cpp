// The work queue and the bounded text queue under ThreadSanitizer: many producers and consumers.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "phone/features/workqueue/BoundedBlockingQueue.h"
#include "phone/features/workqueue/CWorkQueue.h"
#include "phone/features/workqueue/WorkItemBase.h"

namespace {

class CountingItem : public WorkItemBase {
 public:
  CountingItem(std::atomic<int>& ran, std::vector<int>& slots, int index) : ran_(ran), slots_(slots), index_(index) {}
  void DoWork(void*) override {
    slots_[static_cast<std::size_t>(index_)] += 1;  // each item owns its slot
    ++ran_;
  }

 private:
  std::atomic<int>& ran_;
  std::vector<int>& slots_;
  int index_;
};

TEST(WorkQueueThreadsTest, ItemsInsertedFromManyThreadsEachRunOnce) {
  constexpr int kProducers = 4;
  constexpr int kEach = 500;
  std::atomic<int> ran{0};
  std::vector<int> slots(kProducers * kEach, 0);
  CWorkQueue queue;
  ASSERT_TRUE(queue.Create(8));
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i) {
        queue.InsertWorkItem(new CountingItem(ran, slots, p * kEach + i));
      }
    });
  }
  for (std::thread& t : producers) {
    t.join();
  }
  for (int i = 0; i < 20000 && ran < kProducers * kEach; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  queue.Destroy();
  EXPECT_EQ(ran, kProducers * kEach);
  for (const int count : slots) {
    EXPECT_EQ(count, 1);
  }
}

TEST(WorkQueueThreadsTest, BoundedQueueHandsEveryTextToExactlyOneConsumer) {
  BoundedBlockingQueue queue;
  constexpr int kTexts = 5000;
  std::atomic<int> received{0};
  std::vector<std::thread> consumers;
  for (int c = 0; c < 3; ++c) {
    consumers.emplace_back([&] {
      std::string text;
      while (queue.Pop(text, true)) {
        ++received;
      }
    });
  }
  std::thread producer([&] {
    for (int i = 0; i < kTexts; ++i) {
      queue.Push(std::to_string(i));
    }
  });
  producer.join();
  for (int i = 0; i < 20000 && received < kTexts; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  queue.Stop();
  for (std::thread& t : consumers) {
    t.join();
  }
  EXPECT_EQ(received, kTexts);
}

}  // namespace
