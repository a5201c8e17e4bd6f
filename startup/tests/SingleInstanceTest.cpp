#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <climits>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/msgbox/MessageBox.h"
#include "platform/mutex/NamedMutex.h"
#include "platform/process/Process.h"
#include "startup/InstanceMutexes.h"
#include "startup/SingleInstance.h"
#include "tests/support/OtherUser.h"
#include "tests/support/OtherUsersMutex.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"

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

// Other copies of this program: children forked from this process run its executable, as a second
// copy started from the same installation would, and hold none of its mutexes (like a copy that is
// still ending).
class OtherCopies {
 public:
  explicit OtherCopies(int count) {
    for (int i = 0; i < count; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        for (;;) {
          ::pause();
        }
      }
      EXPECT_GT(pid, 0);
      if (pid > 0) {
        pids_.push_back(pid);
      }
    }
  }
  ~OtherCopies() {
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

// The executable a process runs, or empty.
std::string ExecutableOf(pid_t pid) {
  char target[PATH_MAX] = {};
  const ssize_t length = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof(target) - 1);
  return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

// A program another local user starts under this program's name, Corvane: a copy of sleep.
class OtherUsersNamesake {
 public:
  OtherUsersNamesake() {
    const std::string folder = corvane::test::TestRoot() + "/other-user";
    std::filesystem::create_directories(folder);
    corvane::test::OtherUser::OpenTestRootPath(folder);
    const std::string program = folder + "/Corvane";
    std::filesystem::copy_file("/bin/sleep", program);
    std::filesystem::permissions(program, std::filesystem::perms::all & ~std::filesystem::perms::group_write &
                                              ~std::filesystem::perms::others_write);
    EXPECT_TRUE(platform::Process::Start(
        "/usr/bin/setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", program, "60"}, pid_));
    EXPECT_TRUE(corvane::test::PollUntil([&] { return ExecutableOf(pid_) == program; })) << "it did not start";
  }
  ~OtherUsersNamesake() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = 0;
};

// Runs the running case again as the first process of a PID namespace of its own, where it meets
// only the processes it starts (outside, the test program's shard and its other shards run the same
// executable), and under the product's name, Corvane, as the program itself runs: a hard link of
// this executable by that name. How it ended there; -1 when it could not run.
int RunAsCorvaneInOwnPidNamespace() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string fullName = std::string(test->test_suite_name()) + "." + test->name();
  std::string folderName = fullName;
  std::replace(folderName.begin(), folderName.end(), '/', '_');
  const std::string self = ExecutableOf(::getpid());
  const std::string folder = corvane::test::TestRoot() + "/" + folderName;
  const std::string program = folder + "/Corvane";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::filesystem::create_hard_link(self, program, ec);
  if (ec) {
    std::filesystem::copy_file(self, program, ec);
  }
  const std::string filter = "--gtest_filter=" + fullName;
  pid_t pid = 0;
  int exitCode = -1;
  if (ec || !platform::Process::Start("/usr/bin/unshare",
                                      {"--pid", "--fork", "--mount-proc", "--kill-child", program, filter}, pid) ||
      platform::Process::Wait(pid, -1, exitCode) != platform::Process::WaitResult::kExited) {
    return -1;
  }
  return exitCode;
}

#define SINGLE_INSTANCE_CASE_AS_CORVANE_IN_OWN_PID_NAMESPACE()                                    \
  do {                                                                                            \
    if (::getpid() != 1) {                                                                        \
      if (::geteuid() != 0 || ::access("/usr/bin/unshare", X_OK) != 0) {                          \
        GTEST_SKIP() << "needs root and unshare for a PID namespace of its own";                  \
      }                                                                                           \
      EXPECT_EQ(RunAsCorvaneInOwnPidNamespace(), 0)                                               \
          << "the case failed in its own PID namespace (its output is above)";                    \
      return;                                                                                     \
    }                                                                                             \
  } while (0)

TEST_F(SingleInstanceTest, FirstCopyRunsAndAnotherCopyIsWaitedForFourTimes) {
  SINGLE_INSTANCE_CASE_AS_CORVANE_IN_OWN_PID_NAMESPACE();
  InstanceMutexes::Create();
  EXPECT_EQ(InstanceMutexes::LocalStatus(), 0);
  EXPECT_EQ(InstanceMutexes::GlobalStatus(), 0);
  EXPECT_TRUE(SingleInstance::CheckSingleInstance());
  EXPECT_TRUE(boxes_.empty());
  SingleInstance::SetAttemptPauseForTesting(kPause);
  {
    SCOPED_TRACE("the other copy stays");
    OtherCopies others(1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SingleInstance::CheckSingleInstance());
    EXPECT_GE(std::chrono::steady_clock::now() - start, SingleInstance::kAttempts * kPause);
    EXPECT_EQ(boxes_.size(), 1u);
  }
  boxes_.clear();
  {
    SCOPED_TRACE("the other copy ends during the waits");
    OtherCopies others(1);
    std::thread ender([&others] {
      std::this_thread::sleep_for(kPause / 2);
      others.EndFirst();
    });
    EXPECT_TRUE(SingleInstance::CheckSingleInstance());
    ender.join();
    EXPECT_TRUE(boxes_.empty());
  }
}

// Another account's program named like this one, in the same PID namespace, is no copy of it.
TEST_F(SingleInstanceTest, AnotherUsersNamesakeDoesNotStopTheFirstCopy) {
  SINGLE_INSTANCE_CASE_AS_CORVANE_IN_OWN_PID_NAMESPACE();
  if (!corvane::test::OtherUser::Available()) {
    GTEST_SKIP() << "needs root and setpriv to run programs as another user";
  }
  SingleInstance::SetAttemptPauseForTesting(kPause);
  OtherUsersNamesake namesake;
  InstanceMutexes::Create();
  EXPECT_TRUE(SingleInstance::CheckSingleInstance());
  EXPECT_TRUE(boxes_.empty());
}

// An installation's lock folder, with "nogroup" as the product's group or not, and another account
// ("nobody", of "nogroup") that takes the machine-wide mutex first or tries to.
struct OtherAccount {
  const char* name;
  const char* productGroup;
  bool itsCopyRuns;
};

class SingleInstanceOtherAccountTest : public SingleInstanceTest,
                                       public ::testing::WithParamInterface<OtherAccount> {};

// Only a copy in a session of the product's group stops this one, with the message; a decoy of an
// account outside the group cannot take the mutex, and this copy starts.
TEST_P(SingleInstanceOtherAccountTest, OnlyACopyInTheProductsGroupStopsTheFirstCopy) {
  SINGLE_INSTANCE_CASE_AS_CORVANE_IN_OWN_PID_NAMESPACE();
  if (!corvane::test::OtherUser::Available()) {
    GTEST_SKIP() << "needs root and setpriv to act as another account";
  }
  const OtherAccount& other = GetParam();
  const std::string root = corvane::test::TestRoot() + "/system-" + other.name;
  ::setenv("CORVANE_SYSTEM_ROOT", root.c_str(), 1);
  ASSERT_TRUE(corvane::test::OtherUsersMutex::InstallMachineLockFolder(other.productGroup));
  SingleInstance::SetAttemptPauseForTesting(kPause);
  const uid_t nobody = 65534;
  const gid_t nogroup = 65534;
  auto holder = std::make_unique<corvane::test::OtherUsersMutex>("Global\\Corvane", nobody, nogroup);
  ASSERT_TRUE(holder->Started());
  EXPECT_EQ(holder->Result(), other.itsCopyRuns ? corvane::test::OtherUsersMutex::Outcome::kHeld
                                                : corvane::test::OtherUsersMutex::Outcome::kRefused);
  if (!other.itsCopyRuns) {
    // The decoy holds nothing; its process (a fork of this executable) would count as a copy.
    holder.reset();
  }
  InstanceMutexes::Create();
  EXPECT_EQ(InstanceMutexes::LocalStatus(), 0);
  EXPECT_EQ(InstanceMutexes::GlobalStatus(), other.itsCopyRuns ? InstanceMutexes::kErrorAlreadyExists : 0);
  EXPECT_EQ(SingleInstance::CheckSingleInstance(), !other.itsCopyRuns);
  EXPECT_EQ(boxes_.size(), other.itsCopyRuns ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(GuardedLockFolder, SingleInstanceOtherAccountTest,
                         ::testing::Values(OtherAccount{"DecoyOutsideTheGroup", "root", false},
                                           OtherAccount{"CopyOfTheGroup", "nogroup", true}),
                         [](const ::testing::TestParamInfo<OtherAccount>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
