#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/netenv/NetworkUtils.h"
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
#include "ui/CorvaneMenu.h"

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
      return openResult_;
    });
  }
  void TearDown() override {
    platform::ShellOpener::SetRecorder(nullptr);
    NetworkUtils::SetCommandRunnerForTesting(nullptr);
  }

  template <typename T>
  T* Child(const char* name) {
    return frame_->findChild<T*>(name);
  }

  corvane::test::FakeSysfs sysfs_;
  CorvaneWidget* panel_ = nullptr;
  std::unique_ptr<CorvaneFrame> frame_;
  std::vector<std::string> opened_;
  // What the desktop's opener does: 0 opens, -1 is not installed, 1 starts and finds nothing to open with.
  int openResult_ = 0;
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

// Where no system tray is (the offscreen desktop has none), closing leaves the window minimised,
// not hidden where nothing would bring it back; a second copy's message brings it up. (Hidden in
// the tray where one is: the end-to-end tests with a tray host.)
TEST_F(CorvaneFrameTest, ClosingWithoutATrayMinimisesTheWindowAndKeepsTheProgram) {
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  frame_->show();
  const std::pair<const char*, std::function<void()>> closes[] = {
      {"window closed", [this] { EXPECT_FALSE(frame_->close()); }},
      {"close button", [this] { QTest::mouseClick(Child<QPushButton>("closeButton"), Qt::LeftButton); }},
  };
  for (const auto& [name, close] : closes) {
    close();
    EXPECT_TRUE(frame_->isVisible()) << name;
    EXPECT_TRUE(frame_->isMinimized()) << name;
    frame_->onShowWindow();
    EXPECT_TRUE(frame_->isVisible()) << name;
    EXPECT_FALSE(frame_->isMinimized()) << name;
  }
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

// Where no system tray is (the offscreen desktop has none), the title-bar menu offers the tray's
// Exit, which ends the program as the tray's does.
TEST_F(CorvaneFrameTest, WithoutATrayTheTitleBarMenuOffersExitAndItEndsTheProgram) {
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  frame_->show();
  auto* menu = frame_->findChild<CorvaneMenu*>();
  ASSERT_NE(menu, nullptr);
  QAction* exitAction = menu->actions().last();
  menu->popup(QPoint(0, 0));
  EXPECT_TRUE(exitAction->isVisible());
  EXPECT_EQ(exitAction->text(), QCoreApplication::translate("CorvaneFrame", "TrayMenu_Exit"));
  menu->hide();
  QTimer::singleShot(0, exitAction, &QAction::trigger);
  QTimer::singleShot(60000, [] { QCoreApplication::exit(7); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(frame_->isVisible());
  QGuiApplication::setQuitOnLastWindowClosed(false);
}

// Every link and folder the teacher clicks: opened when the desktop can, and the teacher told in a
// message box when its opener is missing or finds nothing to open it with (told a moment later).
TEST_F(CorvaneFrameTest, WhatTheDesktopCannotOpenIsToldToTheTeacher) {
  std::filesystem::create_directories(GetConfigDirectoryA() + "/logs");
  auto* legal = Child<QLabel>("labelLegalStatement");
  ASSERT_NE(legal, nullptr);
  const std::pair<const char*, std::function<void()>> clicks[] = {
      {"help", [this] { Child<CorvaneMenu>(nullptr)->helpClick(); }},
      {"legal statement", [legal] { emit legal->linkActivated("https://www.tavix.com/legal"); }},
      {"received files", [this] { frame_->onInboxFolderPressed(); }},
      {"logs", [this] {
         auto* logo = Child<ClickableLabel>("titleLogo");
         logo->OnResetClickedCount();
         for (int i = 0; i < 5; ++i) QTest::mouseClick(logo, Qt::LeftButton);
       }},
  };
  QStringList told;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&told] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      for (QLabel* label : box->findChildren<QLabel*>()) told << label->text();
      box->close();
    }
  });
  closer.start(20);
  frame_->show();
  for (const int result : {0, -1, 1}) {
    openResult_ = result;
    for (const auto& [name, click] : clicks) {
      opened_.clear();
      told.clear();
      click();
      EXPECT_EQ(opened_.size(), 1u) << name << " " << result;
      if (result == 0) {
        QTest::qWait(100);
        EXPECT_TRUE(told.isEmpty()) << name << ": " << told.join(" ").toStdString();
      } else {
        EXPECT_TRUE(corvane::test::PumpUntil([&told] { return !told.isEmpty(); })) << name << " " << result;
        EXPECT_TRUE(told.join(" ").contains("cannot be opened")) << name << ": " << told.join(" ").toStdString();
        EXPECT_TRUE(opened_.empty() || told.join(" ").contains(QString::fromStdString(opened_.front())))
            << name << ": the box does not say what";
      }
    }
  }
  EXPECT_EQ(opened_, std::vector<std::string>{GetConfigDirectoryA() + "/logs"});
}

TEST_F(CorvaneFrameTest, NetworkSettingsThatCannotBeOpenedAreToldToTheTeacher) {
  bool installed = true;
  NetworkUtils::SetCommandRunnerForTesting(
      [&installed](const std::string&, const std::vector<std::string>&) { return installed; });
  QStringList told;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&told] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      for (QLabel* label : box->findChildren<QLabel*>()) told << label->text();
      box->close();
    }
  });
  closer.start(20);
  frame_->show();
  auto* button = Child<QPushButton>("networkSettingsButton");
  button->click();
  QTest::qWait(100);
  EXPECT_TRUE(told.isEmpty()) << told.join(" ").toStdString();
  installed = false;
  button->click();
  EXPECT_TRUE(corvane::test::PumpUntil([&told] { return !told.isEmpty(); }));
  EXPECT_TRUE(told.join(" ").contains("network settings cannot be opened")) << told.join(" ").toStdString();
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
