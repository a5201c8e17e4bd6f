#include "update/service/packages/DownloadThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace {

TEST(DownloadThreadsTest, WaitAllEndsWhenTheLastCycleHasEnded) {
  std::mutex mutex;
  std::condition_variable changed;
  bool release = false;
  std::multiset<std::string> ran;
  DownloadThreads threads([&](const std::string& configFile) {
    std::unique_lock<std::mutex> lock(mutex);
    ran.insert(configFile);
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
  });
  threads.Start("甲.ini");
  threads.Start("乙.ini");
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return ran.size() == 2; }));
  }
  EXPECT_EQ(threads.Running(), 2);
  EXPECT_FALSE(threads.WaitAll(std::chrono::milliseconds(20))) << "both cycles still run";
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  changed.notify_all();
  EXPECT_TRUE(threads.WaitAll(std::chrono::seconds(10)));
  EXPECT_EQ(threads.Running(), 0);
  EXPECT_EQ(ran, (std::multiset<std::string>{"甲.ini", "乙.ini"}));
}

// What a cycle's thread keeps for itself, as the TLS library keeps its per-thread random
// generators: gone once the wait says no cycle runs, so that the service ends with nothing left.
std::atomic<bool> threadStateGone{false};
struct ThreadState {
  ~ThreadState() {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    threadStateGone = true;
  }
};

TEST(DownloadThreadsTest, ACycleThreadsOwnStateIsGoneWhenWaitAllSaysNoneRuns) {
  DownloadThreads threads([](const std::string&) {
    static thread_local ThreadState state;
    (void)state;
  });
  threads.Start("丙.ini");
  ASSERT_TRUE(threads.WaitAll(std::chrono::seconds(10)));
  EXPECT_TRUE(threadStateGone.load());
}

}  // namespace
