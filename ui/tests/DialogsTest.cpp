#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/OffscreenApp.h"
#include "core/utils/GlobalConfig.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRoot.h"
#include "ui/BubbleDialog.h"
#include "ui/CorvaneMessageBox.h"
#include "ui/RestartDialog.h"

namespace fs = std::filesystem;

namespace {

// A restart command that only records that it ran.
class RestartDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane::test::OffscreenApp();
    const fs::path root = corvane::test::CaseFolder();
    record_ = root / "restarts";
    script_ = root / "record-restart";
    std::ofstream(script_) << "#!/bin/sh\necho \"$@\" >> '" << record_.string() << "'\n";
    fs::permissions(script_, fs::perms::owner_all);
    config_ = root / "config.ini";
    UseRestartCommand(script_.string() + " now");
    GlobalConfig::SetPathForTesting(config_.string());
  }

  void TearDown() override { GlobalConfig::SetPathForTesting(""); }

  void UseRestartCommand(const std::string& command) {
    std::ofstream(config_) << "[GENERAL]\nRestartCommand=" << command << "\n";
  }

  std::string Recorded() const {
    std::ifstream file(record_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  void Press(RestartDialog& dialog, const char* button) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
  }

  fs::path record_;
  fs::path script_;
  fs::path config_;
};

TEST_F(RestartDialogTest, RestartRunsTheCommandOnceThenAccepts) {
  RestartDialog dialog(nullptr);
  QSignalSpy ok(&dialog, &RestartDialog::okClicked);
  QSignalSpy cancel(&dialog, &RestartDialog::cancleClicked);
  Press(dialog, "restartButton");
  EXPECT_EQ(Recorded(), "now\n");
  EXPECT_EQ(ok.count(), 1);
  EXPECT_EQ(cancel.count(), 0);
}

TEST_F(RestartDialogTest, CancelRunsNothing) {
  RestartDialog dialog(nullptr);
  QSignalSpy cancel(&dialog, &RestartDialog::cancleClicked);
  Press(dialog, "cancelButton");
  EXPECT_EQ(cancel.count(), 1);
  EXPECT_FALSE(fs::exists(record_));
}

TEST_F(RestartDialogTest, ACommandThatIsNotAnAbsoluteProgramIsRefused) {
  for (const std::string command : {"record-restart now", "sh -c reboot", "/nonexistent/reboot", ""}) {
    UseRestartCommand(command);
    corvane::test::LogCapture log;
    RestartDialog dialog(nullptr);
    QSignalSpy ok(&dialog, &RestartDialog::okClicked);
    Press(dialog, "restartButton");
    EXPECT_EQ(ok.count(), 1) << command;
    EXPECT_TRUE(log.Contains("RestartCommand")) << command;
  }
  EXPECT_FALSE(fs::exists(record_));
}

TEST_F(RestartDialogTest, AnsweringInsideAMessageBoxEndsTheBox) {
  auto* body = new RestartDialog(nullptr);
  CorvaneMessageBox box(nullptr, body, "");
  box.show();
  QTest::mouseClick(body->findChild<QPushButton*>("restartButton"), Qt::LeftButton);
  EXPECT_EQ(box.result(), 1);
  EXPECT_FALSE(box.isVisible());
}

TEST(BubbleDialogTest, ItsCloseButtonHidesItAndSaysSoOnce) {
  corvane::test::OffscreenApp();
  QWidget frame;
  BubbleDialog bubble(&frame);
  bubble.show();
  EXPECT_EQ(bubble.size(), QSize(359, 44));
  EXPECT_EQ(bubble.findChild<QLabel*>("scanLabel")->text(), "ScanQRCodeTips");
  QSignalSpy closed(&bubble, &BubbleDialog::bubbleClose);
  QTest::mouseClick(bubble.findChild<QPushButton*>("pushButton"), Qt::LeftButton);
  EXPECT_EQ(closed.count(), 1);
  EXPECT_FALSE(bubble.isVisible());
}

TEST(BubbleDialogTest, DrawsABlueBubbleWithItsArrowOnTheRight) {
  corvane::test::OffscreenApp();
  BubbleDialog bubble(nullptr);
  bubble.resize(359, 44);
  const QImage image = bubble.grab().toImage();
  const QColor blue(0, 150, 255);
  EXPECT_EQ(image.pixelColor(5, 5), blue);
  EXPECT_EQ(image.pixelColor(352, 21), blue);  // inside the arrow
  EXPECT_NE(image.pixelColor(355, 3), blue);   // beside the arrow: see-through
}

}  // namespace
