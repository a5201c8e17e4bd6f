#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/settings/SettingsPaths.h"
#include "tests/support/OffscreenApp.h"
#include "core/utils/CommonUtils.h"
#include "mainwindow/CorvaneFrame.h"
#include "mainwindow/CorvaneWidget.h"
#include "platform/shellopen/ShellOpener.h"
#include "platform/winmsg/WindowMessages.h"
#include "startup/PanelBindings.h"
#include "tests/support/FakeSysfs.h"
#include "ui/ClickableLabel.h"

using corvane::test::OffscreenApp;

namespace {

class CorvaneFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApp();
    Singleton<ApplicationSetting>::Instance()->Init();
    sysfs_.Use();
    panel_ = new CorvaneWidget(PanelBindings::Product());
    frame_ = std::make_unique<CorvaneFrame>(panel_, "Corvane test window");
    platform::ShellOpener::SetRecorder([this](platform::ShellOpener::Verb, const std::string& path) {
      opened_.push_back(path);
      return 0;
    });
  }
  void TearDown() override { platform::ShellOpener::SetRecorder(nullptr); }

  template <typename T>
  T* Child(const char* name) {
    return frame_->findChild<T*>(name);
  }

  corvane::test::FakeSysfs sysfs_;
  CorvaneWidget* panel_ = nullptr;
  std::unique_ptr<CorvaneFrame> frame_;
  std::vector<std::string> opened_;
};

TEST_F(CorvaneFrameTest, MenuPagesAndBackSwitchTitleAndPanelTogether) {
  auto* title = Child<QStackedWidget>("titleStack");
  auto* pages = Child<QStackedWidget>("stackedWidget");
  struct Step {
    const char* name;
    void (CorvaneFrame::*action)();
    int titlePage;
    int panelPage;
  };
  const Step steps[] = {
      {"settings", &CorvaneFrame::onSettingClick, 1, 1},
      {"back", &CorvaneFrame::onBackPushButtonClick, 0, 0},
      {"about", &CorvaneFrame::onAboutClick, 1, 2},
      {"info page", &CorvaneFrame::onShowInfoPage, 0, 0},
  };
  for (const Step& step : steps) {
    (frame_.get()->*step.action)();
    EXPECT_EQ(title->currentIndex(), step.titlePage) << step.name;
    EXPECT_EQ(pages->currentIndex(), step.panelPage) << step.name;
  }
}

TEST_F(CorvaneFrameTest, ClosingHidesTheWindowAndKeepsTheTrayIcon) {
  frame_->show();
  EXPECT_FALSE(frame_->close());
  EXPECT_FALSE(frame_->isVisible());
  frame_->onShowWindow();
  EXPECT_TRUE(frame_->isVisible());
  frame_->onCloseClicked();
  EXPECT_FALSE(frame_->isVisible());
  auto* tray = frame_->findChild<QSystemTrayIcon*>();
  ASSERT_NE(tray, nullptr);
  EXPECT_TRUE(tray->isVisible());
  ASSERT_NE(tray->contextMenu(), nullptr);
  EXPECT_EQ(tray->contextMenu()->actions().size(), 2);
}

TEST_F(CorvaneFrameTest, TrayExitEndsTheEventLoopDespiteAnotherOpenWindow) {
  frame_->show();
  QWidget popup;
  popup.show();
  QAction* exitAction = frame_->findChild<QSystemTrayIcon*>()->contextMenu()->actions().at(1);
  QTimer::singleShot(0, exitAction, &QAction::trigger);
  QTimer::singleShot(60000, [] { QCoreApplication::exit(7); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(frame_->isVisible());
  QGuiApplication::setQuitOnLastWindowClosed(false);
}

TEST_F(CorvaneFrameTest, FiveLogoClicksOpenTheLogsFolderFourDoNot) {
  const std::string logs = GetConfigDirectoryA() + "/logs";
  std::filesystem::create_directories(logs);
  frame_->show();
  auto* logo = Child<ClickableLabel>("titleLogo");
  for (int i = 0; i < 4; ++i) {
    QTest::mouseClick(logo, Qt::LeftButton);
  }
  EXPECT_TRUE(opened_.empty());
  logo->OnResetClickedCount();
  for (int i = 0; i < 5; ++i) {
    QTest::mouseClick(logo, Qt::LeftButton);
  }
  EXPECT_EQ(opened_, std::vector<std::string>{logs});
}

TEST_F(CorvaneFrameTest, TheReceivedFilesButtonMakesAndOpensTheFolder) {
  const std::string folder =
      QString::fromStdWString(Singleton<ApplicationSetting>::Instance()->GetClientReceiveDirectory()).toStdString();
  std::filesystem::remove_all(folder);
  frame_->onInboxFolderPressed();
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(opened_, std::vector<std::string>{folder});
}

TEST(CorvaneFrameActivationTest, MessageFromASecondCopyShowsTheHiddenWindow) {
  OffscreenApp();
  Singleton<ApplicationSetting>::Instance()->Init();
  auto* panel = new CorvaneWidget(PanelBindings::Product());
  CorvaneFrame frame(panel, QString::fromStdWString(CommonUtils::GetAppNameW()));
  QCoreApplication::instance()->installNativeEventFilter(panel);
  EXPECT_EQ(frame.windowTitle(), "Corvane");
  EXPECT_FALSE(frame.isVisible());

  const platform::WindowHandle found = CommonUtils::FindMainWindow();
  ASSERT_TRUE(found);
  platform::WindowMessages::Send(found, {1999, 0, 0});
  platform::WindowMessages::Send(found, {CorvaneWidget::kShowWindowMessage, 1, 515});
  EXPECT_TRUE(corvane::test::PumpUntil([&] { return frame.isVisible(); }));
  QCoreApplication::instance()->removeNativeEventFilter(panel);
}

}  // namespace
