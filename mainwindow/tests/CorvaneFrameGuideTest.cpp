#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/tests/AnalyticsServer.h"
#include "tests/support/OffscreenApp.h"
#include "mainwindow/CorvaneFrame.h"
#include "mainwindow/CorvaneWidget.h"
#include "phone/tests/HotspotTestSupport.h"
#include "startup/PanelBindings.h"
#include "tests/support/FakeSysfs.h"
#include "ui/UserGuideWidget.h"

// The first-run guide run by the frame: the frame hidden while it is up, the close event by the
// page the user left it on, the connection help of the panel, and Exit from the tray meanwhile.
// The usage events go to the fake analytics service inside a private network namespace.

namespace {

// A closed offline network page reports the same event as its arrival.
const char kOfflineNetworkPagePresent[] = "User_Guide_Third_Without_Network_Present";
const char* const kCloseEvents[] = {"User_Guide_First_Close", "User_Guide_Second_Close",
                                    "User_Guide_Third_With_Network_Close", kOfflineNetworkPagePresent,
                                    "User_Guide_Fourth_Close"};

// What the test saw while the guide's box was up.
struct DuringGuide {
  bool seen = false;
  bool frameVisible = true;
  bool frameVisibleAfterTrayOpen = true;
  // The guide's box, minimised, came back at the tray's Open and at a click on the icon.
  bool boxBackAtTrayOpen = false;
  bool boxBackAtTrayClick = false;
  QWidget* boxParent = nullptr;
};

class CorvaneFrameGuideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::EnterPrivateNetwork()) {
      GTEST_SKIP() << "needs root and ip(8) for a private network namespace";
    }
    corvane::test::OffscreenApp();
    // No default route: the guide's network page shows its offline card.
    sysfs_.Add("eth0", "pci0000:00/0000:00:03.0/net/eth0", "52:54:00:00:00:01");
    sysfs_.Use();
    server_ = std::make_unique<corvane::test::AnalyticsServer>();
    ASSERT_TRUE(server_->Started());
    server_->Configure();
    Singleton<UserAnalyticsManager>::Instance()->Init();
    Singleton<ApplicationSetting>::Instance()->Init();
    panel_ = new CorvaneWidget(PanelBindings::Product());
    frame_ = std::make_unique<CorvaneFrame>(panel_, "Corvane guide test");
    frame_->show();
  }

  // A usage event still being sent runs on a detached thread: it must end before the fake
  // service, and before the program's own exit frees what it uses.
  void TearDown() override { Singleton<UserAnalyticsManager>::Instance()->UnInit(); }

  // Runs `act` on the guide's box once the box's modal loop runs, noting what the frame does meanwhile.
  void WhenGuideShown(const std::function<void(QWidget* box)>& act) {
    QTimer::singleShot(0, [this, act] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      during_.seen = true;
      during_.frameVisible = frame_->isVisible();
      during_.boxParent = box->parentWidget();
      box->showMinimized();
      frame_->onTrayOpenClick();
      during_.frameVisibleAfterTrayOpen = frame_->isVisible();
      during_.boxBackAtTrayOpen = box->isVisible() && !box->isMinimized();
      box->showMinimized();
      frame_->onTrayiconActivated(QSystemTrayIcon::Trigger);
      during_.boxBackAtTrayClick = box->isVisible() && !box->isMinimized() && !frame_->isVisible();
      act(box);
    });
  }

  static void Click(QWidget* parent, const char* name) {
    auto* button = parent->findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // The events the analytics service received once each of `expected` came in (bounded wait).
  std::vector<std::string> Events(const std::vector<std::string>& expected) {
    server_->WaitForEvents(expected);
    Singleton<UserAnalyticsManager>::Instance()->UnInit();
    return server_->EventIds();
  }
  static int Count(const std::vector<std::string>& events, const std::string& name) {
    return static_cast<int>(std::count(events.begin(), events.end(), name));
  }

  corvane::test::FakeSysfs sysfs_;
  std::unique_ptr<corvane::test::AnalyticsServer> server_;
  CorvaneWidget* panel_ = nullptr;
  std::unique_ptr<CorvaneFrame> frame_;
  DuringGuide during_;
};

struct GuideEnd {
  const char* name;
  std::vector<const char*> guideButtons;  // pressed in order on the guide
  bool closeBox;                          // then the box's close button (a rejected end)
  const char* closeEvent;                 // null: no close event
  bool reachesNetworkPage;                // the offline network page's close event also marks its arrival
};

class GuideEndTest : public CorvaneFrameGuideTest, public ::testing::WithParamInterface<GuideEnd> {};

TEST_P(GuideEndTest, TheFrameHidesWhileTheGuideRunsAndAClosedGuideReportsItsPage) {
  const GuideEnd& end = GetParam();
  WhenGuideShown([&](QWidget* box) {
    for (const char* button : end.guideButtons) {
      Click(box, button);
    }
    if (end.closeBox) {
      Click(box, "closeButton");
    }
  });
  frame_->ShowUserGuide(true);

  EXPECT_TRUE(during_.seen);
  EXPECT_FALSE(during_.frameVisible);
  EXPECT_FALSE(during_.frameVisibleAfterTrayOpen) << "tray Open while the guide is up";
  EXPECT_TRUE(during_.boxBackAtTrayOpen) << "tray Open does not bring the guide back";
  EXPECT_TRUE(during_.boxBackAtTrayClick) << "a click on the tray icon does not bring the guide back";
  EXPECT_EQ(during_.boxParent, nullptr) << "the first run's box has a parent";
  EXPECT_TRUE(frame_->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  std::vector<std::string> wanted{"User_Guide_First_Present"};
  if (end.closeEvent != nullptr) {
    wanted.push_back(end.closeEvent);
  } else {
    wanted.push_back("User_Guide_Fourth_Finished");
  }
  const std::vector<std::string> events = Events(wanted);
  for (const char* event : kCloseEvents) {
    int expected = end.closeEvent != nullptr && std::string(event) == end.closeEvent ? 1 : 0;
    if (end.reachesNetworkPage && std::string(event) == kOfflineNetworkPagePresent) {
      ++expected;
    }
    EXPECT_EQ(Count(events, event), expected) << event;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, GuideEndTest,
    ::testing::Values(GuideEnd{"FirstPage", {}, true, "User_Guide_First_Close", false},
                      GuideEnd{"SecondPage", {"pushButton1Installed"}, true, "User_Guide_Second_Close", false},
                      GuideEnd{"OfflineNetworkPage", {"pushButton1Installed", "pushButton2Next"}, true,
                               kOfflineNetworkPagePresent, true},
                      GuideEnd{"LastPage", {"pushButton1Installed", "pushButton2Next", "pushButton3Next"}, true,
                               "User_Guide_Fourth_Close", true},
                      GuideEnd{"Finished",
                               {"pushButton1Installed", "pushButton2Next", "pushButton3Next", "pushButton4Finish"},
                               false, nullptr, true}),
    [](const ::testing::TestParamInfo<GuideEnd>& info) { return std::string(info.param.name); });

TEST_F(CorvaneFrameGuideTest, TheConnectionHelpRunsTheGuideOverTheFrame) {
  WhenGuideShown([](QWidget* box) { Click(box, "closeButton"); });
  emit panel_->howtoConnectButtonClicked();

  EXPECT_TRUE(during_.seen);
  EXPECT_FALSE(during_.frameVisible);
  EXPECT_EQ(during_.boxParent, frame_.get());
  EXPECT_TRUE(frame_->isVisible());
  const std::vector<std::string> events = Events({"Connect_User_Guide", "User_Guide_First_Close"});
  EXPECT_EQ(Count(events, "Connect_User_Guide"), 1);
  EXPECT_EQ(Count(events, "User_Guide_First_Close"), 1);
}

TEST_F(CorvaneFrameGuideTest, TrayExitWhileTheGuideIsUpClosesItAndEndsTheProgram) {
  QAction* exitAction = frame_->findChild<QSystemTrayIcon*>()->contextMenu()->actions().at(1);
  QTimer::singleShot(0, frame_.get(), [this] { frame_->ShowUserGuide(true); });
  WhenGuideShown([exitAction](QWidget*) { exitAction->trigger(); });
  QTimer::singleShot(60000, [] { QCoreApplication::exit(7); });

  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_TRUE(during_.seen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(frame_->isVisible()) << "the frame came back while the program ends";
  QGuiApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace
