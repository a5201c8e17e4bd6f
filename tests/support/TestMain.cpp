#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "tests/support/TestRoot.h"

namespace {

class TestRootEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { corvane::test::LeaveTestRoot(); }
};

}  // namespace

int main(int argc, char** argv) {
  // glog works out the zone offset of every log line through mktime, which with TZ unset reads the
  // zone again and replaces glibc's saved copy each time, under a lock ThreadSanitizer cannot see.
  // Naming the default zone makes those calls read-only; the zone stays the machine's.
  setenv("TZ", ":/etc/localtime", 0);
  tzset();
  corvane::test::EnterTestRoot();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new TestRootEnvironment);
  return RUN_ALL_TESTS();
}
