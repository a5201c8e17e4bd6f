#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/thread/TimerLoop.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// The loop's second, shortened: the tests count in its seconds.
constexpr std::chrono::milliseconds kSecond{250};

// What the callbacks saw.
struct Firings {
  void Record(int value) {
    std::lock_guard<std::mutex> lock(mutex);
    values.push_back(value);
    threads.push_back(pthread_self());
    times.push_back(Clock::now());
    changed.notify_all();
  }
  bool WaitFor(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return values.size() >= count; });
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return values.size();
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> values;
  std::vector<pthread_t> threads;
  std::vector<Clock::time_point> times;
};

class TimerLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { loop_.Start(); }

  TimerLoop::TimerCallback Recorder() {
    return [this](int value) { firings_.Record(value); };
  }

  TimerLoop loop_{kSecond};
  Firings firings_;
};

TEST_F(TimerLoopTest, FiresOnceOnTheLoopThreadAfterItsDelay) {
  const auto added = Clock::now();
  const auto id = loop_.AddTimer(Recorder(), 42, 2);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(firings_.WaitFor(1, 10s));
  std::this_thread::sleep_for(kSecond * 3 / 2);  // a second firing would come by then
  std::lock_guard<std::mutex> lock(firings_.mutex);
  ASSERT_EQ(firings_.values.size(), 1u);
  EXPECT_EQ(firings_.values[0], 42);
  EXPECT_TRUE(pthread_equal(firings_.threads[0], loop_.GetNativeHandle()));
  EXPECT_GE(firings_.times[0] - added, kSecond * 2);
  loop_.RemoveTimer(id);  // already gone: nothing happens
}

TEST_F(TimerLoopTest, RemovedTimersNeverFire) {
  struct Case {
    const char* name;
    std::chrono::milliseconds removeAfter;
  };
  // Right away (usually before the loop armed it) and once it is armed.
  const Case cases[] = {{"before arming", 0ms}, {"armed", kSecond}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto removed = loop_.AddTimer([](int) { ADD_FAILURE() << "removed timer fired"; }, 0, 3);
    std::this_thread::sleep_for(c.removeAfter);
    loop_.RemoveTimer(removed);
  }
  // A later timer fires, so the removed ones had their chance.
  loop_.AddTimer(Recorder(), 1, 4);
  EXPECT_TRUE(firings_.WaitFor(1, 10s));
}

TEST_F(TimerLoopTest, RemovingUnknownIdsLeavesPendingTimers) {
  const auto id = loop_.AddTimer(Recorder(), 3, 1);
  loop_.RemoveTimer(0);
  loop_.RemoveTimer(id + 100);
  EXPECT_TRUE(firings_.WaitFor(1, 10s));
}

TEST_F(TimerLoopTest, IdsStartAtOneAgainAfterRestart) {
  EXPECT_EQ(loop_.AddTimer(Recorder(), 0, 60), 1u);
  EXPECT_EQ(loop_.AddTimer(Recorder(), 0, 60), 2u);
  loop_.Stop();
  EXPECT_FALSE(loop_.IsRunning());
  EXPECT_EQ(loop_.AddTimer(Recorder(), 0, 1), 0u);
  loop_.Start();
  EXPECT_EQ(loop_.AddTimer(Recorder(), 0, 60), 1u);
}

TEST_F(TimerLoopTest, StopDropsPendingTimers) {
  loop_.AddTimer(Recorder(), 0, 1);
  loop_.Stop();
  loop_.Start();
  std::this_thread::sleep_for(kSecond * 3 / 2);  // the dropped timer would have fired by then
  EXPECT_EQ(firings_.Count(), 0u);
}

TEST_F(TimerLoopTest, CallbackMayAddAndRemoveTimers) {
  std::atomic<std::uint64_t> doomed{0};
  doomed = loop_.AddTimer(Recorder(), 99, 3);
  loop_.AddTimer(
      [&](int) {
        loop_.RemoveTimer(doomed);
        loop_.AddTimer(Recorder(), 2, 0);
      },
      0, 1);
  ASSERT_TRUE(firings_.WaitFor(1, 10s));
  std::this_thread::sleep_for(kSecond * 3);  // the removed timer's time has passed by then
  std::lock_guard<std::mutex> lock(firings_.mutex);
  EXPECT_EQ(firings_.values, std::vector<int>{2});
}

}  // namespace
