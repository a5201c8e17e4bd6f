#include "presenter/overlays/SyncEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

TEST(SyncEventTest, SetBeforeWaitLetsTheWaitReturnAtOnce) {
  SyncEvent event;
  event.Set();
  std::future<void> waited = std::async(std::launch::async, [&event] { event.Wait(); });
  const bool returned = waited.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!returned) {
    event.Set();  // the signal was lost: a second one lets the waiter go, so the case can end
  }
  EXPECT_TRUE(returned) << "a Set before the Wait was lost";
}

TEST(SyncEventTest, WaitBlocksUntilAnotherThreadSets) {
  SyncEvent event;
  std::atomic<bool> set{false};
  std::thread setter([&] {
    set = true;
    event.Set();
  });
  event.Wait();
  EXPECT_TRUE(set);
  setter.join();
}

}  // namespace
