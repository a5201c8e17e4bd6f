#include "update/service/packages/DownloadThreads.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "tests/support/ForkedChild.h"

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

// Out of threads (the service's user at its process bound, as a student's fork bomb leaves a
// machine without a task limit): the download is not started and the service goes on, where an
// uncaught failure ended it. In a child that becomes an unprivileged user allowed no second process.
TEST(DownloadThreadsTest, ADownloadWithoutAThreadIsNotStartedAndTheServiceGoesOn) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to become a user whose processes are at their bound";
  }
  const corvane::test::ForkedEnd end = corvane::test::RunForked([](int) {
    const rlimit one{1, 1};
    if (::setrlimit(RLIMIT_NPROC, &one) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
      return 3;
    }
    DownloadThreads downloads([](const std::string&) {});
    const std::string started = downloads.Start("记录.ini");
    return started.empty() && downloads.Running() == 0 && downloads.WaitAll(std::chrono::seconds(1)) ? 0 : 1;
  });
  ASSERT_TRUE(end.ended);
  EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << "status " << end.status;
}
