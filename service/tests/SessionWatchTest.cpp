#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "service/SessionWatch.h"
#include "tests/support/DescriptorExhaustion.h"
#include "tests/support/Waiting.h"

namespace {

// With no descriptor left the watch cannot make its stop event: it is made and ended all the same,
// in a child of its own (the exhaustion is the child's alone).
TEST(SessionWatchTest, WithoutADescriptorItIsMadeAndEndedWithoutWaitingForever) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    {
      corvane::test::DescriptorExhaustion exhausted;
      SessionWatch watch(1000, [](uid_t) {});
    }
    ::_exit(0);
  }
  int status = 0;
  const bool ended = corvane::test::PollUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; });
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  EXPECT_TRUE(ended) << "its end waited for a thread nobody can stop";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
