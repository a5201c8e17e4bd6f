#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/msgbox/MessageBox.h"
#include "platform/mutex/NamedMutex.h"
#include "platform/process/Process.h"
#include "startup/InstanceMutexes.h"
#include "startup/SingleInstance.h"
#include "tests/support/TestRoot.h"

namespace {

// The pause between two looks at the processes: their count is under test, not their length.
constexpr std::chrono::milliseconds kPause{500};

// Each case is a process of its own, so the program's mutexes are made once per case.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetMessageBoxPresenter([this](const std::wstring& text, const std::wstring&) { boxes_.push_back(text); });
  }
  void TearDown() override {
    SingleInstance::SetAttemptPauseForTesting(SingleInstance::kAttemptPause);
    platform::SetMessageBoxPresenter(nullptr);
  }

  std::vector<std::wstring> boxes_;
};

TEST_F(SingleInstanceTest, CopyInTheSameSessionEndsQuietly) {
  platform::NamedMutex other;
  ASSERT_TRUE(other.Create("Corvane"));
  InstanceMutexes::Create();
  EXPECT_EQ(InstanceMutexes::LocalStatus(), InstanceMutexes::kErrorAlreadyExists);
  EXPECT_EQ(InstanceMutexes::GlobalStatus(), 0) << "the global mutex is not attempted";
  EXPECT_FALSE(SingleInstance::CheckSingleInstance());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(SingleInstanceTest, CopyWhileAnotherSessionRunsOneTellsTheUser) {
  platform::NamedMutex otherSession;
  ASSERT_TRUE(otherSession.Create("Global\\Corvane"));
  InstanceMutexes::Create();
  EXPECT_EQ(InstanceMutexes::LocalStatus(), 0);
  EXPECT_EQ(InstanceMutexes::GlobalStatus(), InstanceMutexes::kErrorAlreadyExists);
  EXPECT_FALSE(SingleInstance::CheckSingleInstance());
  EXPECT_EQ(boxes_.size(), 1u);
}

// Processes that carry the program's name without holding its mutexes, such as a copy that is
// still ending.
class SameNamedProcesses {
 public:
  explicit SameNamedProcesses(int count) {
    const std::string program = corvane::test::TestRoot() + "/Corvane";
    std::filesystem::copy_file("/bin/sleep", program);
    for (int i = 0; i < count; ++i) {
      pid_t pid = 0;
      EXPECT_TRUE(platform::Process::Start(program, {"60"}, pid));
      pids_.push_back(pid);
    }
  }
  ~SameNamedProcesses() {
    for (pid_t pid : pids_) {
      EndOne(pid);
    }
  }
  void EndFirst() {
    EndOne(pids_.front());
    pids_.erase(pids_.begin());
  }

 private:
  static void EndOne(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  std::vector<pid_t> pids_;
};

// Process names are seen machine-wide, and other tests run programs named Corvane at the same time
// (each in a PID namespace of its own, which the machine's still sees). With root the case runs
// again as the first process of a PID namespace of its own, where it meets only the processes it
// starts; true when it was run there, and `exitCode` is how it ended.
bool RanInPrivatePidNamespace(const char* testName, int& exitCode) {
  const char* unshare = "/usr/bin/unshare";
  if (::getpid() == 1 || ::geteuid() != 0 || ::access(unshare, X_OK) != 0) {
    return false;
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string filter = std::string("--gtest_filter=SingleInstanceTest.") + testName;
  pid_t pid = 0;
  if (!platform::Process::Start(unshare, {"--pid", "--fork", "--mount-proc", "--kill-child", self, filter}, pid)) {
    return false;
  }
  return platform::Process::Wait(pid, -1, exitCode) == platform::Process::WaitResult::kExited;
}

// The test program is not named Corvane: two other processes of that name stand for this copy
// and the other one.
TEST_F(SingleInstanceTest, FirstCopyRunsAndAnotherSameNamedProcessIsWaitedForFourTimes) {
  int exitCode = 0;
  if (RanInPrivatePidNamespace("FirstCopyRunsAndAnotherSameNamedProcessIsWaitedForFourTimes", exitCode)) {
    EXPECT_EQ(exitCode, 0) << "the case failed in its own PID namespace (its output is above)";
    return;
  }
  InstanceMutexes::Create();
  EXPECT_EQ(InstanceMutexes::LocalStatus(), 0);
  EXPECT_EQ(InstanceMutexes::GlobalStatus(), 0);
  EXPECT_TRUE(SingleInstance::CheckSingleInstance());
  EXPECT_TRUE(boxes_.empty());
  SingleInstance::SetAttemptPauseForTesting(kPause);
  {
    SCOPED_TRACE("the other process stays");
    SameNamedProcesses others(2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SingleInstance::CheckSingleInstance());
    EXPECT_GE(std::chrono::steady_clock::now() - start, SingleInstance::kAttempts * kPause);
    EXPECT_EQ(boxes_.size(), 1u);
  }
  std::filesystem::remove(corvane::test::TestRoot() + "/Corvane");
  boxes_.clear();
  {
    SCOPED_TRACE("the other process ends during the waits");
    SameNamedProcesses others(2);
    std::thread ender([&others] {
      std::this_thread::sleep_for(kPause / 2);
      others.EndFirst();
    });
    EXPECT_TRUE(SingleInstance::CheckSingleInstance());
    ender.join();
    EXPECT_TRUE(boxes_.empty());
  }
}

}  // namespace
