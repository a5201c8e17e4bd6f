#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/notify/CountDownLatch.h"
#include "core/notify/NotificationCenter.h"
#include "core/notify/NotificationNames.h"
#include "core/notify/NotifyEvent.h"
#include "core/notify/Singleton.h"

namespace {

class Recorder : public VXINotificationObserver {
 public:
  void OnNotification(const std::string& name, void* object) override {
    calls.push_back(name + ":" + (object != nullptr ? static_cast<const char*>(object) : "null"));
  }
  std::vector<std::string> calls;
};

// Adds another observer for the same name while a posting runs.
class Adder : public VXINotificationObserver {
 public:
  explicit Adder(VXINotificationObserver* late) : late_(late) {}
  void OnNotification(const std::string& name, void*) override {
    ++calls;
    NotificationCenter::Instance()->AddObserver(name, late_);
  }
  int calls = 0;

 private:
  VXINotificationObserver* late_;
};

struct Counted {
  Counted() { ++constructed; }
  static inline std::atomic<int> constructed{0};
};

}  // namespace

TEST(SingletonTest, OneInstanceForAllThreads) {
  std::vector<std::thread> threads;
  std::vector<Counted*> seen(16);
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = Singleton<Counted>::Instance(); });
  }
  for (auto& t : threads) {
    t.join();
  }
  EXPECT_EQ(Counted::constructed.load(), 1);
  for (Counted* p : seen) {
    EXPECT_EQ(p, seen[0]);
  }
}

TEST(NotificationCenterTest, ObserversRunInOrderAndTwiceWhenAddedTwice) {
  Recorder first;
  Recorder second;
  auto* center = NotificationCenter::Instance();
  center->AddObserver(ModeStartNotification, &first);
  center->AddObserver(ModeStartNotification, &second);
  center->AddObserver(ModeStartNotification, &first);
  center->AddObserver(ModeStopNotification, &second);

  center->PostNotification(ModeStartNotification, const_cast<char*>(kMirrorAction));
  EXPECT_EQ(first.calls, (std::vector<std::string>{"ModeStartNotification:MirrorAction",
                                                   "ModeStartNotification:MirrorAction"}));
  EXPECT_EQ(second.calls, std::vector<std::string>{"ModeStartNotification:MirrorAction"});

  center->PostNotification("kNobodyListens", nullptr);
  center->PostNotification(ModeStopNotification, nullptr);
  EXPECT_EQ(second.calls.back(), "ModeStopNotification:null");
}

TEST(NotificationCenterTest, ObserversAddedDuringAPostingWaitForTheNextOne) {
  Recorder late;
  Adder adder(&late);
  NotificationCenter::Instance()->AddObserver(kClientConnectedNotification, &adder);
  NotificationCenter::Instance()->PostNotification(kClientConnectedNotification, nullptr);
  EXPECT_EQ(adder.calls, 1);
  EXPECT_TRUE(late.calls.empty());
  NotificationCenter::Instance()->PostNotification(kClientConnectedNotification, nullptr);
  EXPECT_EQ(late.calls.size(), 1u);
}

TEST(NotifyEventTest, NotifyBeforeWaitPassesEveryLaterWait) {
  NotifyEvent event;
  event.Notify();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(0));
}

TEST(NotifyEventTest, TimeOutReturnsFalse) {
  NotifyEvent event;
  EXPECT_FALSE(event.Wait(50));
  EXPECT_FALSE(event.Wait(0));
}

TEST(NotifyEventTest, ANotificationDuringAWaitIsConsumedByIt) {
  NotifyEvent event;
  std::thread notifier([&event] {
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the wait has begun by then
    event.Notify();
  });
  EXPECT_TRUE(event.Wait(30000));
  notifier.join();
  EXPECT_FALSE(event.Wait(0));
}

TEST(NotifyEventTest, ReplyFromAnotherThreadCarriesItsData) {
  auto event = std::make_shared<NotifyEvent>();
  std::thread replier([event] {
    event->SetData(std::string("{\"result\":0}"));
    event->Notify();
  });
  ASSERT_TRUE(event->Wait(10000));
  replier.join();
  EXPECT_EQ(std::any_cast<std::string>(event->GetData()), "{\"result\":0}");
  EXPECT_FALSE(NotifyEvent().GetData().has_value());
}

TEST(CountDownLatchTest, WaitsForTheCountToReachZero) {
  struct Case {
    int count;
    int countDowns;
    bool passes;
  } cases[] = {{0, 0, true}, {-1, 0, true}, {1, 1, true}, {2, 1, false}, {2, 3, true}};
  for (const auto& c : cases) {
    CountDownLatch latch(c.count);
    for (int i = 0; i < c.countDowns; ++i) {
      latch.CountDown();
    }
    EXPECT_EQ(latch.Wait(c.passes ? 0 : 100), c.passes) << c.count << " - " << c.countDowns;
  }
}

TEST(CountDownLatchTest, LastCountDownWakesEveryWaiter) {
  CountDownLatch latch(2);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] { woken += latch.Wait(30000) ? 1 : 0; });
  }
  latch.CountDown();
  latch.CountDown();
  for (auto& w : waiters) {
    w.join();
  }
  EXPECT_EQ(woken.load(), 3);
}
