#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/startup/InstanceMutexes.h"
#include "core/startup/SingleInstance.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/mutex/NamedMutex.h"

namespace {

// Each case is a process of its own, so the program's mutexes are made once per case.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetMessageBoxPresenter([this](const std::wstring& text, const std::wstring&) { boxes_.push_back(text); });
  }
  void TearDown() override { platform::SetMessageBoxPresenter(nullptr); }

  std::vector<std::wstring> boxes_;
};

TEST_F(SingleInstanceTest, FirstCopyMayRun) {
  InstanceMutexes::Create();
  EXPECT_EQ(InstanceMutexes::LocalStatus(), 0);
  EXPECT_EQ(InstanceMutexes::GlobalStatus(), 0);
  EXPECT_TRUE(SingleInstance::CheckSingleInstance());
  EXPECT_TRUE(boxes_.empty());
}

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

}  // namespace
