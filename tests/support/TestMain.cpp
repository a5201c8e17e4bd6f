#include <gtest/gtest.h>

#include <ctime>

#include "tests/support/TestRoot.h"

namespace {

class TestRootEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { corvane::test::LeaveTestRoot(); }
};

}  // namespace

int main(int argc, char** argv) {
  // glog reads the time zone at a thread's first log line; glibc sets it up lazily and without a
  // lock, so it is set up here before any test starts threads.
  tzset();
  corvane::test::EnterTestRoot();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new TestRootEnvironment);
  return RUN_ALL_TESTS();
}
