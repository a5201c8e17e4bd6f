#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/gui/UIController.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/tests/AnalyticsServer.h"
#include "core/utils/GlobalConfig.h"
#include "phone/hotspot/HotspotController.h"
#include "phone/link/network/LocalCommandPort.h"
#include "phone/link/network/NetworkController.h"
#include "phone/tests/HotspotTestSupport.h"
#include "platform/net/Wireless.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/FakeWireless.h"
#include "tests/support/OffscreenApp.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/TestRoot.h"
#include "ui/CorvaneMessageBoxNoBorderLine.h"
#include "ui/OverlayPopupWidget.h"
#include "ui/UserGuideWidget.h"
#include "ui/tests/ProgramPanelLinks.h"

// The first-run guide in its message box with the real hotspot controller on the elevated
// service's path (the fake service answers in a private network namespace) and its usage events
// at the fake analytics service.

using corvane::test::FakeService;
using corvane::test::WaitUntil;

namespace {

class CountingLocalPort : public LocalCommandPort {
 public:
  bool StartWorkers() override { return true; }
  bool StartServer() override { return true; }
  uint16_t ServerPort() const override { return 0; }
  std::size_t GetSessionCount() override { return 1; }
  void NotifyStatusChanged() override { ++pushes; }
  void SendStatusWithError(int) override {}
  bool Response(int, const std::string&) override { return true; }
  std::atomic<int> pushes{0};
};

enum Page { kAppPage = 0, kNamePage = 1, kNetworkPage = 2, kConnectPage = 3 };
enum Card { kOnlineCard = 0, kOfflineCard = 1, kHotspotOffCard = 2, kHotspotOnCard = 3 };

class UserGuideWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CORVANE_CASE_IN_OWN_PROCESS();
    if (!corvane::test::EnterPrivateNetwork()) {
      GTEST_SKIP() << "needs root and ip(8) for a private network namespace";
    }
    corvane::test::OffscreenApp();
    const std::string config = corvane::test::TestRoot() + "/global-config.ini";
    std::ofstream(config) << "[GENERAL]\nWindowsVersion=6.1\n";
    GlobalConfig::SetPathForTesting(config);
    // The hotspot's own interface, its link not running: as a Wi-Fi interface before it joins a
    // network, the computer counts as offline.
    ASSERT_TRUE(corvane::test::AddInterface("cvhot0", "203.0.113.1/24"));
    ASSERT_EQ(corvane::test::RunIp({"link", "set", "cvhot0", "down"}), 0);
    sysfs_.Add("cvhot0", "virtual/net/cvhot0");
    // The computer's own adapter, which names it to the analytics service.
    sysfs_.Add("eth0", "pci0000:00/0000:00:03.0/net/eth0", "52:54:00:00:00:01");
    sysfs_.Use();
    platform::Wireless::SetProviderForTesting(std::make_shared<corvane::test::FakeWireless>("cvhot0"));
    // Started inside the test's namespace, where the analytics client reaches it.
    server_ = std::make_unique<corvane::test::AnalyticsServer>();
    ASSERT_TRUE(server_->Started());
    server_->Configure();
    Singleton<UserAnalyticsManager>::Instance()->Init();
    Singleton<ApplicationSetting>::Instance()->Init();
    Singleton<NetworkController>::Instance()->AttachLocalCommandPort(&localPort_);
    Singleton<HotspotController>::Instance();
    guide_ = new UserGuideWidget(ProgramPanelLinks(), nullptr);
    box_ = std::make_unique<CorvaneMessageBoxNoBorderLine>(nullptr, guide_, "Change Computer Name");
    box_->show();
  }
  void TearDown() override {
    box_.reset();
    Singleton<NetworkController>::Instance()->AttachLocalCommandPort(nullptr);
    platform::Wireless::SetProviderForTesting(nullptr);
    GlobalConfig::SetPathForTesting("");
  }

  // Every event the analytics service received: waits (bounded) until each of `expected` came in,
  // then for the ones still under way.
  std::vector<std::string> Events(const std::vector<std::string>& expected) {
    server_->WaitForEvents(expected);
    Singleton<UserAnalyticsManager>::Instance()->UnInit();
    return server_->EventIds();
  }
  static int Count(const std::vector<std::string>& events, const std::string& name) {
    return static_cast<int>(std::count(events.begin(), events.end(), name));
  }
  bool HasTitle(const QString& title) const {
    for (QLabel* label : box_->findChildren<QLabel*>()) {
      if (label->text() == title) {
        return true;
      }
    }
    return false;
  }
  template <typename T>
  T* Child(const char* name) const {
    T* child = guide_->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  void Release(const char* button) { QTest::mouseClick(Child<QPushButton>(button), Qt::LeftButton); }
  int Card() const { return guide_->findChild<QStackedWidget*>("networkStackedWidget")->currentIndex(); }
  // From the first page to the network page, leaving the name and password as they are.
  void GoToNetworkPage() {
    guide_->showFirstPage();
    Release("pushButton1Installed");
    Release("pushButton2Next");
    ASSERT_EQ(guide_->currentPageIndex(), kNetworkPage);
  }
  bool OverlayShows(const QString& firstLine) const {
    auto* overlay = guide_->findChild<OverlayPopupWidget*>();
    if (overlay == nullptr || !overlay->isVisible()) {
      return false;
    }
    for (QLabel* label : overlay->findChildren<QLabel*>()) {
      if (label->text() == firstLine) {
        return true;
      }
    }
    return false;
  }

  corvane::test::FakeSysfs sysfs_;
  std::unique_ptr<corvane::test::AnalyticsServer> server_;
  CountingLocalPort localPort_;
  UserGuideWidget* guide_ = nullptr;
  std::unique_ptr<CorvaneMessageBoxNoBorderLine> box_;
};

TEST_F(UserGuideWidgetTest, ShowingTheGuideTitlesTheBoxAndReportsTheFirstPageOnce) {
  guide_->showFirstPage();
  EXPECT_EQ(guide_->currentPageIndex(), kAppPage);
  EXPECT_TRUE(HasTitle("User Guide(1/4)"));
  Release("pushButton1Installed");
  EXPECT_EQ(guide_->currentPageIndex(), kNamePage);
  EXPECT_TRUE(HasTitle("User Guide(2/4)"));
  EXPECT_EQ(guide_->findChild<QStackedWidget*>("progressStackedWidget")->currentIndex(), kNamePage);
  Release("pushButton2Previous");
  EXPECT_TRUE(HasTitle("User Guide(1/4)"));

  const std::vector<std::string> events = Events({"User_Guide_First_Installed", "User_Guide_Second_Present", "User_Guide_Second_Back"});
  EXPECT_EQ(Count(events, "User_Guide_First_Present"), 2);  // shown, then back from page 2
  EXPECT_EQ(Count(events, "User_Guide_First_Installed"), 1);
  EXPECT_EQ(Count(events, "User_Guide_Second_Present"), 1);
  EXPECT_EQ(Count(events, "User_Guide_Second_Back"), 1);
}

TEST_F(UserGuideWidgetTest, ShowingTheGuideReportsTheFirstPageExactlyOnce) {
  guide_->showFirstPage();
  const std::vector<std::string> events = Events({"User_Guide_First_Present"});
  EXPECT_EQ(Count(events, "User_Guide_First_Present"), 1);
  EXPECT_EQ(Count(events, "User_Guide_Second_Present"), 0);
}

TEST_F(UserGuideWidgetTest, TheEditedNameIsStoredWithoutSpacesAndShownOnTheLastPage) {
  ApplicationSetting* settings = Singleton<ApplicationSetting>::Instance();
  settings->SetPassword(L"old1");
  guide_->showFirstPage();
  Release("pushButton1Installed");
  auto* name = Child<QLineEdit>("lineEditComputerName");
  auto* password = Child<QLineEdit>("lineEditPassword");
  name->clear();
  QTest::keyClicks(name, " a b ");
  password->clear();
  QTest::keyClicks(password, "ab c!9");
  EXPECT_EQ(password->text(), "abc9");
  Release("pushButton2Next");
  EXPECT_TRUE(HasTitle("User Guide(3/4)"));
  Release("pushButton3Next");

  EXPECT_EQ(guide_->currentPageIndex(), kConnectPage);
  EXPECT_TRUE(HasTitle("User Guide(4/4)"));
  EXPECT_EQ(settings->GetDeviceName(), L"ab");
  EXPECT_EQ(settings->GetPassword(), L"abc9");
  EXPECT_EQ(Child<QLabel>("page4ComputerName")->text(), "ab");
  EXPECT_EQ(localPort_.pushes, 1);
  const std::vector<std::string> events = Events({"User_Guide_Second_Modify_Computer_Name", "User_Guide_Second_Modify_Connected_Passwd", "User_Guide_Fourth_Present"});
  EXPECT_EQ(Count(events, "User_Guide_Second_Modify_Computer_Name"), 1);
  EXPECT_EQ(Count(events, "User_Guide_Second_Modify_Connected_Passwd"), 1);
  // Offline at the first arrival: the offline card's events.
  EXPECT_EQ(Count(events, "User_Guide_Third_Without_Network_Present"), 1);
  EXPECT_EQ(Count(events, "User_Guide_Third_Without_Network_Next"), 1);
  EXPECT_EQ(Count(events, "User_Guide_Fourth_Present"), 1);
}

TEST_F(UserGuideWidgetTest, NextWithoutEditsStoresTheSameValuesAndReportsNoChange) {
  ApplicationSetting* settings = Singleton<ApplicationSetting>::Instance();
  settings->SetDeviceName(L"classpc");
  settings->SetPassword(L"");
  box_.reset();
  guide_ = new UserGuideWidget(ProgramPanelLinks(), nullptr);
  box_ = std::make_unique<CorvaneMessageBoxNoBorderLine>(nullptr, guide_, "Change Computer Name");
  box_->show();
  GoToNetworkPage();
  EXPECT_EQ(settings->GetDeviceName(), L"classpc");
  EXPECT_EQ(settings->GetPassword(), L"");
  EXPECT_EQ(localPort_.pushes, 0);
  const std::vector<std::string> events = Events({"User_Guide_Second_Next", "User_Guide_Third_Without_Network_Present"});
  EXPECT_EQ(Count(events, "User_Guide_Second_Modify_Computer_Name"), 0);
  EXPECT_EQ(Count(events, "User_Guide_Second_Modify_Connected_Passwd"), 0);
}

TEST_F(UserGuideWidgetTest, AnEmptyNameShowsTheHintAndBlocksNext) {
  guide_->showFirstPage();
  Release("pushButton1Installed");
  auto* name = Child<QLineEdit>("lineEditComputerName");
  name->clear();
  QTest::keyClicks(name, "   ");
  EXPECT_TRUE(Child<QLabel>("emptyComputerNameHint")->isVisible());
  EXPECT_FALSE(Child<QPushButton>("pushButton2Next")->isEnabled());
  QTest::keyClicks(name, "x");
  EXPECT_FALSE(Child<QLabel>("emptyComputerNameHint")->isVisible());
  EXPECT_TRUE(Child<QPushButton>("pushButton2Next")->isEnabled());
  EXPECT_EQ(Count(Events({"User_Guide_Second_Present"}), "User_Guide_Second_Next"), 0);
}

TEST_F(UserGuideWidgetTest, TheNetworkCardFollowsTheLastCheckUntilWiFiIsAskedAgain) {
  GoToNetworkPage();
  EXPECT_EQ(Card(), kOfflineCard);
  EXPECT_TRUE(guide_->isWithoutNetworkPage());
  // The classroom's network comes up, with no way on to the Internet; going back and forth keeps
  // the card last shown.
  ASSERT_TRUE(corvane::test::AddInterface("cvlan0", "198.51.100.2/24"));
  // Without the dummy driver the interface is one end of a pair: its link runs once the other end is up.
  corvane::test::RunIp({"link", "set", "cvlan0p", "up"});
  Release("pushButton3Previous");
  Release("pushButton2Next");
  EXPECT_EQ(Card(), kOfflineCard);
  Release("gotoHotspotButton2");
  EXPECT_EQ(Card(), kHotspotOffCard);
  Release("gotoWiFiPageButton1");
  EXPECT_EQ(Card(), kOnlineCard);
  EXPECT_TRUE(guide_->isWithNetworkPage());
  const std::vector<std::string> events = Events({"User_Guide_Third_Without_Network_Switch_To_Hotspot_Page", "User_Guide_Third_Without_Network_Back"});
  EXPECT_EQ(Count(events, "User_Guide_Third_Without_Network_Switch_To_Hotspot_Page"), 1);
  EXPECT_EQ(Count(events, "User_Guide_Third_Without_Network_Back"), 1);
}

TEST_F(UserGuideWidgetTest, AStartedHotspotShowsItsNameAndPassword) {
  FakeService service({"--code", "0"});
  ASSERT_TRUE(service.Ready());
  GoToNetworkPage();
  Release("gotoHotspotButton2");
  ASSERT_EQ(Card(), kHotspotOffCard);
  Child<QCheckBox>("checkBoxStartHotspot1")->setChecked(true);
  ASSERT_TRUE(WaitUntil([&] { return Card() == kHotspotOnCard; }, std::chrono::seconds(20)));
  HotspotController* controller = Singleton<HotspotController>::Instance();
  const QString ssid = QString::fromStdString(controller->GetSsid());
  EXPECT_TRUE(ssid.startsWith("Corvane_"));
  EXPECT_EQ(Child<QLabel>("hotspotName")->text(), ssid);
  EXPECT_EQ(Child<QLabel>("hotspotPassword")->text(), QString::fromStdString(controller->GetPassword()));
  EXPECT_EQ(Child<QLabel>("hotspotNameTip")->text(),
            "Use mobile device to scan WiFi with name \"" + ssid + "\" and connect to it.");
  EXPECT_EQ(Child<QLabel>("hotspotName")->textFormat(), Qt::PlainText);
  const std::vector<std::string> events = Events({"User_Guide_Third_Without_Network_Launch_Hotspot_Succeed"});
  EXPECT_EQ(Count(events, "User_Guide_Third_Without_Network_Launch_Hotspot"), 1);
  EXPECT_EQ(Count(events, "User_Guide_Third_Without_Network_Launch_Hotspot_Succeed"), 1);
}

struct FailureCase {
  const char* name;
  const char* serviceCode;
  int status;
  QString firstLine;
  const char* closeButton;
};

void PrintTo(const FailureCase& value, std::ostream* out) { *out << value.name; }

class GuideFailureTest : public UserGuideWidgetTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(GuideFailureTest, AFailedStartOnTheNetworkPageShowsTheGuidesOwnPage) {
  FakeService service({"--code", GetParam().serviceCode});
  ASSERT_TRUE(service.Ready());
  GoToNetworkPage();
  Release("gotoHotspotButton2");
  Child<QCheckBox>("checkBoxStartHotspot1")->setChecked(true);
  ASSERT_TRUE(WaitUntil([&] { return OverlayShows(GetParam().firstLine); }, std::chrono::seconds(20)));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Its closing button closes the overlay.
  QPointer<OverlayPopupWidget> overlay = guide_->findChild<OverlayPopupWidget*>();
  auto* close = overlay->findChild<QPushButton*>(GetParam().closeButton);
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(overlay.isNull());
  EXPECT_EQ(Count(Events({"User_Guide_Third_Without_Network_Launch_Hotspot_Fail"}), "User_Guide_Third_Without_Network_Launch_Hotspot_Fail"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, GuideFailureTest,
    ::testing::Values(FailureCase{"StartFailed", "-1", HotspotController::StartFailed,
                                  "Cannot create a WiFi hotspot. Please restart your computer and try starting "
                                  "hotspot again.",
                                  "cancelButton"},
                      FailureCase{"AdapterNotStarted", "1", HotspotController::AdapterNotStarted,
                                  "Your wireless adapter is unstarted. Please confirm:", "okButton"},
                      FailureCase{"AdapterUnsupported", "3", HotspotController::AdapterUnsupported,
                                  "Your NIC driver unable to start hotspot. Please:", "okButton"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailElsewhereCase {
  const char* name;
  int page;
  int status;
};

void PrintTo(const FailElsewhereCase& value, std::ostream* out) { *out << value.name; }

class GuideFailureWithoutPageTest : public UserGuideWidgetTest,
                                    public ::testing::WithParamInterface<FailElsewhereCase> {};

TEST_P(GuideFailureWithoutPageTest, OnlyTheFailEventIsSent) {
  GoToNetworkPage();
  if (GetParam().page == kNamePage) {
    Release("pushButton3Previous");
  }
  ASSERT_TRUE(QMetaObject::invokeMethod(guide_, "onStartupWifiFailed", Q_ARG(int, GetParam().status)));
  QCoreApplication::processEvents();
  EXPECT_EQ(guide_->findChild<OverlayPopupWidget*>(), nullptr);
  const std::vector<std::string> events = Events({"User_Guide_Third_Without_Network_Launch_Hotspot_Fail"});
  EXPECT_EQ(Count(events, "User_Guide_Third_Without_Network_Launch_Hotspot_Fail"), 1);
  EXPECT_EQ(Count(events, "Connect_Launch_Hotspot_Failed_Close_Tips"), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GuideFailureWithoutPageTest,
                         ::testing::Values(FailElsewhereCase{"ServiceStoppedOnNetworkPage", kNetworkPage,
                                                             HotspotController::ServiceStopped},
                                           FailElsewhereCase{"StartFailedOnNamePage", kNamePage,
                                                             HotspotController::StartFailed}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PhoneCase {
  const char* name;
  int page;
  bool rejected;
};

void PrintTo(const PhoneCase& value, std::ostream* out) { *out << value.name; }

class GuidePhoneTest : public UserGuideWidgetTest, public ::testing::WithParamInterface<PhoneCase> {};

TEST_P(GuidePhoneTest, APhoneConnectingClosesTheGuideOnlyOnTheLastPage) {
  GoToNetworkPage();
  if (GetParam().page == kConnectPage) {
    Release("pushButton3Next");
  }
  QSignalSpy cancelled(guide_, &UserGuideWidget::cancleClicked);
  Singleton<UIController>::Instance()->EmitClientConnect();
  QCoreApplication::processEvents();
  EXPECT_EQ(cancelled.count(), GetParam().rejected ? 1 : 0);
  EXPECT_EQ(box_->isVisible(), !GetParam().rejected);
  EXPECT_EQ(Count(Events({"User_Guide_Third_Without_Network_Present"}), "User_Guide_Fourth_Present"),
            GetParam().page == kConnectPage ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, GuidePhoneTest,
                         ::testing::Values(PhoneCase{"OnTheNetworkPage", kNetworkPage, false},
                                           PhoneCase{"OnTheConnectPage", kConnectPage, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserGuideWidgetTest, FinishAcceptsAndScanRejectsThenAsksForTheCode) {
  GoToNetworkPage();
  Release("pushButton3Next");
  QSignalSpy scan(guide_, &UserGuideWidget::scanQRCodeButtonClicked);
  QSignalSpy cancelled(guide_, &UserGuideWidget::cancleClicked);
  Release("scanQRCodeButton");
  EXPECT_EQ(scan.count(), 1);
  EXPECT_EQ(cancelled.count(), 1);
  QSignalSpy finished(guide_, &UserGuideWidget::okClicked);
  Release("pushButton4Finish");
  EXPECT_EQ(finished.count(), 1);
  const std::vector<std::string> events = Events({"User_Guide_Fourth_No_List", "User_Guide_Fourth_Finished"});
  EXPECT_EQ(Count(events, "User_Guide_Fourth_No_List"), 1);
  EXPECT_EQ(Count(events, "User_Guide_Fourth_Finished"), 1);
}

}  // namespace
