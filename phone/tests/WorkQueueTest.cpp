// CWorkQueue, the bounded text queue and the queued JSON sender.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "phone/features/filetransfer/PhoneFileLink.h"
#include "phone/features/workqueue/BoundedBlockingQueue.h"
#include "phone/features/workqueue/CWorkQueue.h"
#include "phone/features/workqueue/TaskThread.h"
#include "phone/features/workqueue/WorkItemBase.h"
#include "phone/tests/RecordingPhone.h"

namespace {

using namespace std::chrono_literals;

// Counts how often items ran and were destroyed; items block until released.
struct Board {
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0;
  int ran = 0;
  int destroyed = 0;
  bool release = false;

  template <class P>
  bool WaitUntil(P predicate) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, 20s, predicate);
  }
};

class BlockingItem : public WorkItemBase {
 public:
  explicit BlockingItem(Board& board) : board_(board) {}
  ~BlockingItem() override {
    std::lock_guard<std::mutex> lock(board_.mutex);
    ++board_.destroyed;
    board_.changed.notify_all();
  }
  void DoWork(void*) override {
    std::unique_lock<std::mutex> lock(board_.mutex);
    ++board_.started;
    board_.changed.notify_all();
    board_.changed.wait(lock, [this] { return board_.release; });
    ++board_.ran;
  }

 private:
  Board& board_;
};

TEST(CWorkQueueTest, TenItemsOnTwentyThreadsRunAtTheSameTimeAndAreFreedAfterwards) {
  Board board;
  CWorkQueue queue;
  ASSERT_TRUE(queue.Create(20));
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(queue.InsertWorkItem(new BlockingItem(board)));
  }
  EXPECT_TRUE(board.WaitUntil([&] { return board.started == 10; })) << "an item waited for another";
  {
    std::lock_guard<std::mutex> lock(board.mutex);
    board.release = true;
  }
  board.changed.notify_all();
  EXPECT_TRUE(board.WaitUntil([&] { return board.destroyed == 10; })) << "items must be freed after they run";
  queue.Destroy();
  EXPECT_EQ(board.ran, 10);
}

TEST(CWorkQueueTest, DestroyWaitsForBusyItemsAndDropsQueuedOnesUnrun) {
  Board board;
  CWorkQueue queue;
  void* parameters[2] = {&board, &board};
  ASSERT_TRUE(queue.Create(2, parameters));
  for (int i = 0; i < 5; ++i) {
    queue.InsertWorkItem(new BlockingItem(board));
  }
  ASSERT_TRUE(board.WaitUntil([&] { return board.started == 2; }));
  auto destroyed = std::async(std::launch::async, [&] { queue.Destroy(); });
  EXPECT_EQ(destroyed.wait_for(200ms), std::future_status::timeout) << "Destroy must wait for running items";
  {
    std::lock_guard<std::mutex> lock(board.mutex);
    board.release = true;
  }
  board.changed.notify_all();
  destroyed.get();
  EXPECT_EQ(board.ran, 2);
  EXPECT_EQ(board.destroyed, 5);
  EXPECT_FALSE(queue.InsertWorkItem(new BlockingItem(board)));
  EXPECT_EQ(board.destroyed, 6);
}

TEST(BoundedBlockingQueueTest, PopsInOrderAndReturnsAtOnceWhenEmptyWithoutWaiting) {
  BoundedBlockingQueue queue;
  std::string text;
  EXPECT_FALSE(queue.Pop(text, false));
  queue.Push("a");
  queue.Push("b");
  ASSERT_TRUE(queue.Pop(text, false));
  EXPECT_EQ(text, "a");
  ASSERT_TRUE(queue.Pop(text, true));
  EXPECT_EQ(text, "b");
}

TEST(BoundedBlockingQueueTest, PushIntoAFullQueueWaitsForAPop) {
  BoundedBlockingQueue queue;
  for (std::size_t i = 0; i < BoundedBlockingQueue::kCapacity; ++i) {
    queue.Push(std::to_string(i));
  }
  auto pushed = std::async(std::launch::async, [&] { queue.Push("last"); });
  EXPECT_EQ(pushed.wait_for(200ms), std::future_status::timeout);
  std::string text;
  ASSERT_TRUE(queue.Pop(text, false));
  EXPECT_EQ(text, "0");
  EXPECT_EQ(pushed.wait_for(20s), std::future_status::ready);
}

TEST(BoundedBlockingQueueTest, StopWakesAWaitingConsumer) {
  BoundedBlockingQueue queue;
  auto popped = std::async(std::launch::async, [&] {
    std::string text;
    return queue.Pop(text, true);
  });
  EXPECT_EQ(popped.wait_for(100ms), std::future_status::timeout);
  queue.Stop();
  EXPECT_FALSE(popped.get());
}

// Keeps each text as it was sent, and tells a waiting test.
class TextPhone : public RecordingPhone {
 public:
  bool SendJson(Ipv4Address destination, const std::string& json, Ipv4Address local) override {
    std::lock_guard<std::mutex> lock(textMutex);
    texts.push_back(destination.ToString() + "|" + local.ToString() + "|" + json);
    changed.notify_all();
    return true;
  }

  std::mutex textMutex;
  std::condition_variable changed;
  std::vector<std::string> texts;
};

TEST(TaskThreadTest, SendsEveryQueuedTextToThePhoneInOrderAndStops) {
  TextPhone phone;
  PhoneFileLink::Use(&phone);
  BoundedBlockingQueue queue;
  TaskThread sender([](Ipv4Address& phoneIp, Ipv4Address& localIp) {
    phoneIp = Ipv4Address::Parse("10.1.2.3").value();
    localIp = Ipv4Address::Parse("10.1.2.1").value();
  }, PhoneFileLink::SendJson);
  ASSERT_TRUE(sender.Start(&queue));
  queue.Push("{\"act\":11}");
  queue.Push("{\"act\":11,\"cmd\":2}");
  {
    std::unique_lock<std::mutex> lock(phone.textMutex);
    ASSERT_TRUE(phone.changed.wait_for(lock, 20s, [&] { return phone.texts.size() == 2; }));
  }
  sender.Stop();
  PhoneFileLink::Use(nullptr);
  EXPECT_EQ(phone.texts, (std::vector<std::string>{"10.1.2.3|10.1.2.1|{\"act\":11}", "10.1.2.3|10.1.2.1|{\"act\":11,\"cmd\":2}"}));
}

}  // namespace
