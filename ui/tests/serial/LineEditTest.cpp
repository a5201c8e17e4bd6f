#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QTest>
#include <QTouchDevice>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "tests/support/OffscreenApp.h"
#include "core/utils/CommonUtils.h"
#include "core/utils/GlobalConfig.h"
#include "platform/process/Process.h"
#include "tests/support/TestRoot.h"
#include "ui/LineEdit.h"

namespace {

// The keyboard is looked for by its program's name among all processes of the machine: a copy of
// the fake under a name of this run's own, so that the keyboards of other runs are neither found
// nor ended here.
const std::string& KeyboardName() {
  static const std::string name =
      "corvane_fake_osk_" + std::to_string(::getpid()) + "_" + std::to_string(std::random_device()() % 100000);
  return name;
}

std::string KeyboardProgram() { return corvane::test::TestRoot() + "/" + KeyboardName(); }

std::vector<uint32_t> Keyboards() {
  std::vector<uint32_t> pids;
  for (const platform::ProcessEntry& entry : platform::Process::List()) {
    if (entry.exeName == KeyboardName()) {
      pids.push_back(entry.pid);
    }
  }
  return pids;
}

bool WaitForKeyboards(std::size_t count) {
  for (int i = 0; i < 200 && Keyboards().size() != count; ++i) {
    QTest::qWait(10);
  }
  return Keyboards().size() == count;
}

// The fake keyboard is a compiled program: the running check compares executable names.
class LineEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane::test::OffscreenApp();
    std::filesystem::copy_file(CORVANE_FAKE_KEYBOARD, KeyboardProgram(), std::filesystem::copy_options::skip_existing);
    ASSERT_TRUE(Keyboards().empty()) << "a fake keyboard of an earlier case is still there";
    const std::string config = corvane::test::TestRoot() + "/config.ini";
    std::ofstream(config) << "[GENERAL]\nOnScreenKeyboard=" << KeyboardProgram() << "\n";
    GlobalConfig::SetPathForTesting(config);
    touch_ = QTest::createTouchDevice();
    edit_ = std::make_unique<LineEdit>(nullptr);
    edit_->resize(200, 30);
    edit_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit_.get()));
  }

  void TearDown() override {
    edit_.reset();
    for (const uint32_t pid : Keyboards()) {
      platform::Process::Kill(pid, SIGKILL);
    }
    GlobalConfig::SetPathForTesting("");
  }

  void Touch() {
    QTest::touchEvent(edit_.get(), touch_).press(0, QPoint(20, 15), edit_.get());
    QTest::touchEvent(edit_.get(), touch_).move(0, QPoint(25, 15), edit_.get());
    QTest::touchEvent(edit_.get(), touch_).release(0, QPoint(25, 15), edit_.get());
  }

  QTouchDevice* touch_ = nullptr;
  std::unique_ptr<LineEdit> edit_;
};

TEST_F(LineEditTest, AMouseClickStartsNoKeyboard) {
  QTest::mouseClick(edit_.get(), Qt::LeftButton);
  QTest::qWait(200);
  EXPECT_TRUE(Keyboards().empty());
}

TEST_F(LineEditTest, TouchesStartTheKeyboardOnceWhileItRuns) {
  Touch();
  ASSERT_TRUE(WaitForKeyboards(1));
  Touch();
  Touch();
  QTest::qWait(200);
  EXPECT_EQ(Keyboards().size(), 1u);
  EXPECT_TRUE(edit_->hasFocus());
}

TEST_F(LineEditTest, DestroyingItEndsOnlyTheKeyboardItStarted) {
  Touch();
  ASSERT_TRUE(WaitForKeyboards(1));
  const uint32_t started = Keyboards().front();
  pid_t other = 0;
  ASSERT_TRUE(platform::Process::Start(KeyboardProgram(), {}, other));
  ASSERT_TRUE(WaitForKeyboards(2));

  edit_.reset();
  EXPECT_EQ(Keyboards(), std::vector<uint32_t>{static_cast<uint32_t>(other)});
  EXPECT_NE(static_cast<uint32_t>(other), started);
  platform::Process::Kill(other, SIGKILL);
  int exitCode = 0;
  platform::Process::Wait(other, 5000, exitCode);
}

TEST_F(LineEditTest, AKeyboardSettingThatIsNotAnAbsoluteProgramIsRefused) {
  std::ofstream(corvane::test::TestRoot() + "/config.ini") << "[GENERAL]\nOnScreenKeyboard=" << KeyboardName() << "\n";
  Touch();
  QTest::qWait(200);
  EXPECT_TRUE(Keyboards().empty());
}

}  // namespace
