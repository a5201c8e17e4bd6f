#include <glog/logging.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <any>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/net/SimpleService.h"
#include "core/notify/NotifyEvent.h"
#include "core/tests/FramedPeer.h"
#include "core/thread/TimerLoop.h"
#include "core/thread/TimerQueueTimer.h"

using corvane::test::FramedPeer;
using namespace std::chrono_literals;

namespace {

// With TZ unset, the C library re-reads the time zone on every log line under a lock that
// ThreadSanitizer does not see; a fixed TZ makes it return early.
void WarmUpLogging() {
  setenv("TZ", "UTC", 0);
  LOG(INFO) << "threads test starting";
}

class EchoClient : public SimpleService {
 public:
  explicit EchoClient(std::uint16_t port) : SimpleService(port) { Start(2); }
  ~EchoClient() override { Stop(); }

  std::atomic<int> received{0};

 protected:
  void OnReceive(int id, const std::string& payload) override {
    ++received;
    Waiters waiters;
    TakeReplyWaiters(id, waiters);
    for (const auto& waiter : waiters) {
      waiter->SetData(payload);
      waiter->Notify();
    }
  }
};

}  // namespace

// Synchronous and asynchronous senders on several threads while the peer drops the connection.
TEST(SimpleServiceThreadsTest, ConcurrentSendersReadsAndReconnectsAreRaceFree) {
  WarmUpLogging();
  FramedPeer peer;
  ASSERT_TRUE(peer.Running());
  ASSERT_TRUE(peer.Command("echo on"));
  EchoClient client(peer.Port());
  ASSERT_TRUE(client.SyncConnect());

  constexpr int kThreads = 4;
  constexpr int kRounds = 100;
  std::atomic<int> answered{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        const int id = t * 1000 + i;
        auto waiter = std::make_shared<NotifyEvent>();
        client.AddReplyWaiter(id, waiter);
        if (client.SendData(id, "{\"n\":" + std::to_string(i) + "}") && waiter->Wait(2000)) {
          ++answered;
        }
        client.RemoveReplyWaiters(id);
        client.AsynSendData(id + 500);
      }
    });
  }
  std::this_thread::sleep_for(50ms);
  peer.Command("close");
  for (auto& sender : senders) {
    sender.join();
  }
  EXPECT_GT(answered, 0);
}

TEST(TimerThreadsTest, TimersStartedStoppedAndDestroyedFromManyThreadsAreRaceFree) {
  WarmUpLogging();
  TimerLoop loop;
  loop.Start();
  std::atomic<int> fired{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        TimerQueueTimer timer(1000, [&] { ++fired; }, i % 2 == 0);
        timer.Start();
        const auto id = loop.AddTimer([&](int) { ++fired; }, i, 0);
        std::this_thread::sleep_for(2ms);
        timer.Stop();
        loop.RemoveTimer(id);
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  loop.Stop();
  EXPECT_GT(fired, 0);
}
