#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/thread/TimerQueueTimer.h"
#include "tests/support/Waiting.h"

using namespace std::chrono_literals;
using corvane::test::PollUntil;

TEST(TimerQueueTimerTest, PeriodicTimerFiresUntilStopped) {
  std::atomic<int> fired{0};
  TimerQueueTimer timer(20000, [&] { ++fired; });
  ASSERT_TRUE(timer.Start());
  EXPECT_FALSE(timer.Start());
  ASSERT_TRUE(PollUntil([&] { return fired >= 3; }));
  timer.Stop();
  const int atStop = fired;
  std::this_thread::sleep_for(200ms);
  EXPECT_LE(fired, atStop + 1);  // one expiry may already have been on its way
}

TEST(TimerQueueTimerTest, SingleShotFiresOnceAndCanStartAgain) {
  std::atomic<int> fired{0};
  TimerQueueTimer timer(50000, [&] { ++fired; }, true);
  ASSERT_TRUE(timer.Start());
  EXPECT_FALSE(timer.Start());
  ASSERT_TRUE(PollUntil([&] { return fired == 1; }));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(fired, 1);
  ASSERT_TRUE(timer.Start());
  ASSERT_TRUE(PollUntil([&] { return fired == 2; }));
}

TEST(TimerQueueTimerTest, StoppedTimerCanStartAgain) {
  std::atomic<int> fired{0};
  TimerQueueTimer timer(30000, [&] { ++fired; });
  ASSERT_TRUE(timer.Start());
  timer.Stop();
  timer.Stop();
  ASSERT_TRUE(timer.Start());
  ASSERT_TRUE(PollUntil([&] { return fired >= 1; }));
}

// The callback writes into memory that the test frees right after the timer is destroyed; under
// AddressSanitizer a destructor that did not wait shows as a use after free.
TEST(TimerQueueTimerTest, DestructorWaitsForARunningCallback) {
  struct Case {
    const char* name;
    bool singleShot;
    bool stopFirst;
  };
  const Case cases[] = {
      {"periodic", false, false},
      {"periodic, stopped while running", false, true},
      {"single shot, already expired", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto slot = std::make_unique<int>(0);
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    {
      TimerQueueTimer timer(
          10000,
          [&entered, &finished, target = slot.get()] {
            if (entered.exchange(true)) {
              return;
            }
            std::this_thread::sleep_for(300ms);
            *target = 1;
            finished = true;
          },
          c.singleShot);
      ASSERT_TRUE(timer.Start());
      ASSERT_TRUE(PollUntil([&] { return entered.load(); }));
      if (c.stopFirst) {
        timer.Stop();
      }
    }
    EXPECT_TRUE(finished);
    slot.reset();
  }
}
