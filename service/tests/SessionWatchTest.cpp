#include <gtest/gtest.h>

#include <sys/wait.h>

#include "service/SessionWatch.h"
#include "tests/support/DescriptorExhaustion.h"
#include "tests/support/ForkedChild.h"

namespace {

// With no descriptor left the watch cannot make its stop event: it is made and ended all the same,
// in a child of its own (the exhaustion is the child's alone).
TEST(SessionWatchTest, WithoutADescriptorItIsMadeAndEndedWithoutWaitingForever) {
  const corvane::test::ForkedEnd end = corvane::test::RunForked([](int) {
    corvane::test::DescriptorExhaustion exhausted;
    SessionWatch watch(1000, [](uid_t) {});
    return 0;
  });
  EXPECT_TRUE(end.ended) << "its end waited for a thread nobody can stop";
  EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << "status " << end.status;
}

}  // namespace
