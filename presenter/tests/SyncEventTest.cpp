#include "presenter/SyncEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(SyncEventTest, SetBeforeWaitLetsTheWaitReturnAtOnce) {
  SyncEvent event;
  event.Set();
  event.Wait();  // would block for ever if the signal were lost
  SUCCEED();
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
