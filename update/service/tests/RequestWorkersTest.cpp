#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/ForkedChild.h"
#include "tests/support/Waiting.h"
#include "update/service/endpoints/RequestWorkers.h"

namespace {

// A request that waits until the test lets it go, as a cloud query that hangs.
class Gate {
 public:
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    opened_.wait(lock, [this] { return open_; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  int Waiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  int waiting_ = 0;
};

constexpr uid_t kStudent = 65534;
constexpr uid_t kTeacher = 1000;

// A student's request that hangs holds up the student's next ones, never the teacher's or root's;
// what a user may leave waiting is bounded.
TEST(RequestWorkersTest, AUsersHangingRequestHoldsUpOnlyThatUser) {
  RequestWorkers workers;
  Gate gate;
  std::mutex ranMutex;
  std::vector<int> ran;
  const auto record = [&](int what) {
    std::lock_guard<std::mutex> lock(ranMutex);
    ran.push_back(what);
  };
  ASSERT_TRUE(workers.Submit(kStudent, 10, [&] {
    gate.Wait();
    record(1);
  }));
  ASSERT_TRUE(corvane::test::PollUntil([&] { return gate.Waiting() == 1; }));
  ASSERT_TRUE(workers.Submit(kStudent, 10, [&] { record(2); }));
  std::atomic<int> served{0};
  for (const uid_t user : {kTeacher, uid_t{0}}) {
    ASSERT_TRUE(workers.Submit(user, 10, [&] { ++served; }));
  }
  EXPECT_TRUE(corvane::test::PollUntil([&] { return served == 2; })) << "held up by the student's request";
  EXPECT_TRUE(workers.Busy(kStudent));
  EXPECT_TRUE(corvane::test::PollUntil([&] { return !workers.Busy(kTeacher); }));

  // The student's queue is full: one request runs, kWaitingPerUser wait.
  for (size_t n = 1; n < RequestWorkers::kWaitingPerUser; ++n) {
    ASSERT_TRUE(workers.Submit(kStudent, 10, [] {})) << n;
  }
  EXPECT_FALSE(workers.Submit(kStudent, 10, [] {}));
  EXPECT_FALSE(workers.Submit(kTeacher, RequestWorkers::kWaitingBytesPerUser + 1, [] {})) << "too many bytes";
  EXPECT_TRUE(workers.Submit(kTeacher, 10, [] {}));
  {
    std::lock_guard<std::mutex> lock(ranMutex);
    EXPECT_TRUE(ran.empty());
  }
  gate.Open();
  EXPECT_TRUE(corvane::test::PollUntil([&] { return !workers.Busy(kStudent); }));
  std::lock_guard<std::mutex> lock(ranMutex);
  EXPECT_EQ(ran, (std::vector<int>{1, 2})) << "a user's requests run in the order they came";
}

TEST(RequestWorkersTest, AStopDropsWhatWaitsAndWaitsForWhatRuns) {
  RequestWorkers workers;
  Gate gate;
  std::atomic<bool> first{false};
  std::atomic<bool> second{false};
  ASSERT_TRUE(workers.Submit(kTeacher, 1, [&] {
    gate.Wait();
    first = true;
  }));
  ASSERT_TRUE(workers.Submit(kTeacher, 1, [&] { second = true; }));
  ASSERT_TRUE(corvane::test::PollUntil([&] { return gate.Waiting() == 1; }));
  std::thread stopper([&] { workers.Stop(); });
  // Once the stop has begun nothing more is taken; each probe before it is another user's, at once.
  uid_t probe = 3000;
  EXPECT_TRUE(corvane::test::PollUntil([&] { return !workers.Submit(probe++, 1, [] {}); }));
  EXPECT_FALSE(first) << "the stop has not waited for the request that runs";
  gate.Open();
  stopper.join();
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_FALSE(workers.Submit(kTeacher, 1, [] {}));
}

// The threads of the process, as /proc counts them.
size_t ThreadsOfThisProcess() {
  size_t threads = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++threads;
  }
  return threads;
}

// A wait for idleness lasts while a request runs or waits, returns with the threads that ran them
// ended, and the requests after it are taken as before.
TEST(RequestWorkersTest, AWaitForIdlenessEndsTheRequestThreadsAndRequestsAreTakenOn) {
  RequestWorkers workers;
  const size_t before = ThreadsOfThisProcess();
  Gate gate;
  std::atomic<int> done{0};
  ASSERT_TRUE(workers.Submit(kTeacher, 1, [&] {
    gate.Wait();
    ++done;
  }));
  ASSERT_TRUE(workers.Submit(kStudent, 1, [&] { ++done; }));
  ASSERT_TRUE(workers.Submit(kTeacher, 1, [&] { ++done; }));
  ASSERT_TRUE(corvane::test::PollUntil([&] { return gate.Waiting() == 1; }));
  std::atomic<bool> idle{false};
  std::thread waiter([&] {
    workers.WaitIdle();
    idle = true;
  });
  ASSERT_TRUE(corvane::test::PollUntil([&] { return done == 1; }));
  EXPECT_FALSE(idle) << "idle while the teacher's request still runs";
  gate.Open();
  waiter.join();
  EXPECT_EQ(done, 3);
  EXPECT_EQ(ThreadsOfThisProcess(), before) << "a request thread outlived the wait";
  ASSERT_TRUE(workers.Submit(kTeacher, 1, [&] { ++done; }));
  workers.WaitIdle();
  EXPECT_EQ(done, 4);
}

// Out of threads (the user's processes at their bound): the request is refused, nothing stays
// marked as running, and the stop that follows does not wait for a thread that never was. In a
// child of its own that becomes an unprivileged user allowed no second process.
TEST(RequestWorkersTest, ARequestWithoutAThreadIsRefusedAndTheStopEnds) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to become a user whose processes are at their bound";
  }
  const corvane::test::ForkedEnd end = corvane::test::RunForked([](int) {
    const rlimit one{1, 1};
    if (::setrlimit(RLIMIT_NPROC, &one) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
      return 3;
    }
    RequestWorkers workers;
    const bool taken = workers.Submit(1000, 10, [] {});
    const bool busy = workers.Busy(1000);
    workers.Stop();
    return taken || busy ? 1 : 0;
  });
  ASSERT_TRUE(end.ended) << "the stop waited for a thread that never was";
  EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << "status " << end.status;
}

}  // namespace
