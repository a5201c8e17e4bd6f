#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/process/ChildProcess.h"

// A started program held by its pidfd: ended only through it, and reaped.

namespace {

bool Gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

bool EndsWithin(const platform::ChildProcess& child, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (child.Running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

TEST(ChildProcessTest, AMissingProgramGivesNoChild) {
  EXPECT_EQ(platform::ChildProcess::Start("/nonexistent/Wavemast", {}), nullptr);
}

TEST(ChildProcessTest, TerminateEndsAndReapsTheChild) {
  auto child = platform::ChildProcess::Start("/bin/sleep", {"30"});
  ASSERT_NE(child, nullptr);
  const pid_t pid = child->Pid();
  EXPECT_TRUE(child->Running());
  child->Terminate();
  EXPECT_FALSE(child->Running());
  EXPECT_TRUE(Gone(pid));  // reaped: no zombie keeps the pid
  child->Terminate();      // a second end does nothing
}

TEST(ChildProcessTest, AChildThatEndedByItselfIsNotRunningAndIsReapedWhenEnded) {
  auto child = platform::ChildProcess::Start("/bin/true", {});
  ASSERT_NE(child, nullptr);
  const pid_t pid = child->Pid();
  ASSERT_TRUE(EndsWithin(*child, std::chrono::seconds(10)));
  child->Terminate();
  EXPECT_TRUE(Gone(pid));
}

// With SIGCHLD ignored the kernel reaps the child itself and its status is lost: the reap says so
// and never reads as a clean exit.
TEST(ChildProcessTest, AnEndThatCannotBeReadIsNoCleanExit) {
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGCHLD, &ignore, &before);
  // Alive for a second, so that it is still there when its pidfd is opened (the kernel leaves no
  // zombie of it to open one on).
  auto child = platform::ChildProcess::Start("/bin/sleep", {"1"});
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(EndsWithin(*child, std::chrono::seconds(10)));
  int status = 0;
  rusage usage{};
  child->Reap(status, usage);
  ::sigaction(SIGCHLD, &before, nullptr);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), platform::ChildProcess::kUnknownEnd);
}
