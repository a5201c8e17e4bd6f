#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/notify/CountDownLatch.h"
#include "core/notify/NotificationCenter.h"
#include "core/notify/NotifyEvent.h"

namespace {

class CountingObserver : public VXINotificationObserver {
 public:
  void OnNotification(const std::string&, void*) override { ++calls; }
  std::atomic<long> calls{0};
};

}  // namespace

// Observers are added and notifications posted from many threads at once.
TEST(NotificationCenterThreadsTest, ConcurrentAddAndPostIsRaceFree) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  std::vector<std::unique_ptr<CountingObserver>> observers;
  for (int i = 0; i < kThreads; ++i) {
    observers.push_back(std::make_unique<CountingObserver>());
  }
  CountDownLatch start(1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.Wait(60000);
      const std::string name = "kThreadsTest" + std::to_string(t % 2);
      for (int r = 0; r < kRounds; ++r) {
        if (r % 20 == 0) {
          NotificationCenter::Instance()->AddObserver(name, observers[t].get());
        }
        NotificationCenter::Instance()->PostNotification(name, nullptr);
      }
    });
  }
  start.CountDown();
  for (auto& thread : threads) {
    thread.join();
  }
  long total = 0;
  for (const auto& observer : observers) {
    total += observer->calls;
  }
  EXPECT_GT(total, 0);
}

TEST(NotificationCenterThreadsTest, ManyRequestReplyWaits) {
  for (int i = 0; i < 200; ++i) {
    auto event = std::make_shared<NotifyEvent>();
    std::thread replier([event, i] {
      event->SetData(i);
      event->Notify();
    });
    ASSERT_TRUE(event->Wait(60000));
    EXPECT_EQ(std::any_cast<int>(event->GetData()), i);
    replier.join();
  }
}
