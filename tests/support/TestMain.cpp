#include <gtest/gtest.h>

#include "tests/support/TestRoot.h"

namespace {

class TestRootEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { corvane::test::LeaveTestRoot(); }
};

}  // namespace

int main(int argc, char** argv) {
  corvane::test::EnterTestRoot();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new TestRootEnvironment);
  return RUN_ALL_TESTS();
}
