#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "companions/boardcamera/CameraUtils.h"
#include "companions/calibration/CalibrateWindow.h"
#include "companions/tests/BoardCameraSim.h"
#include "companions/tests/SimBoardCamera.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/settings/SettingsPaths.h"
#include "core/utils/GlobalConfig.h"
#include "mainwindow/CorvaneWidget.h"
#include "mainwindow/RunLauncherElevated.h"
#include "phone/link/client/ClientController.h"
#include "platform/shellexec/ShellExecute.h"
#include "platform/winmsg/WindowMessages.h"
#include "startup/PanelBindings.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OffscreenApp.h"
#include "tests/support/OwnNetwork.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/TestRoot.h"
#include "ui/TextOverlayLabel.h"

using corvane::test::OffscreenApp;
using corvane::test::PumpUntil;
using corvane::test::TestRoot;

namespace {

// The bytes zbarimg reads from a picture.
std::string Scan(const QPixmap& picture) {
  const std::string file = TestRoot() + "/scan.png";
  picture.save(QString::fromStdString(file));
  FILE* pipe = ::popen(("zbarimg --quiet --raw -Sbinary '" + file + "' 2>/dev/null").c_str(), "r");
  std::string out;
  char buffer[512];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    out.append(buffer, n);
  }
  ::pclose(pipe);
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteScript(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

class CorvaneWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApp();
    Singleton<ApplicationSetting>::Instance()->Init();
    sysfs_.Use();
  }

  template <typename T>
  T* Child(const char* name) {
    return widget_->findChild<T*>(name);
  }

  void Make() { widget_ = std::make_unique<CorvaneWidget>(PanelBindings::Product()); }

  // The download address of the machine-wide settings, read at the settings' start.
  void SetDownloadUrl(const std::string& url) {
    const std::string path = TestRoot() + "/global.ini";
    std::ofstream(path) << "[GENERAL]\nDownloadURL=" << url << "\n";
    GlobalConfig::SetPathForTesting(path);
    Singleton<ApplicationSetting>::Instance()->Init();
  }

  corvane::test::FakeSysfs sysfs_;
  std::unique_ptr<CorvaneWidget> widget_;
};

TEST_F(CorvaneWidgetTest, NoUsableAddressShowsTheFailureOverAnEmptyAddressList) {
  for (int type : {0, 1}) {
    Singleton<ApplicationSetting>::Instance()->SetQRCodeType(type);
    Make();
    const std::string expected = "i\nu" + Singleton<ApplicationSetting>::Instance()->GetGuidSuffix() + "\n";
    EXPECT_EQ(widget_->BuildQRCodeText(), expected) << type;
    EXPECT_EQ(Scan(widget_->getQRCodePicture()), expected) << type;
    EXPECT_EQ(Child<QStackedWidget>("WiFiStackedWidget")->currentIndex(), 5) << type;
    EXPECT_FALSE(Child<TextOverlayLabel>("labelQRCode")->IsOverlayTextEmpty()) << type;
    EXPECT_TRUE(std::filesystem::exists(GetConfigDirectoryA() + "/BarCode.bmp"));
  }
}

TEST_F(CorvaneWidgetTest, WindowMessagesReachTheirTargets) {
  Make();
  QSignalSpy shown(widget_.get(), &CorvaneWidget::showWindow);
  struct Case {
    const char* name;
    QByteArray type;
    platform::WindowMessage message;
    int shows;
  };
  const Case cases[] = {
      {"activation", "windows_generic_MSG", {2024, 1, 515}, 1},
      {"activation with any parameters", "windows_dispatcher_MSG", {2024, 0, 0}, 1},
      {"another event type", "xcb_generic_event_t", {2024, 0, 0}, 0},
      {"session locked", "windows_generic_MSG", {689, 7, 0}, 0},
      {"session log-on", "windows_generic_MSG", {689, 5, 0}, 0},
      {"unknown message", "windows_generic_MSG", {1234, 7, 0}, 0},
  };
  for (const Case& c : cases) {
    shown.clear();
    platform::WindowMessage message = c.message;
    EXPECT_FALSE(widget_->nativeEventFilter(c.type, &message, nullptr)) << c.name;
    EXPECT_EQ(shown.count(), c.shows) << c.name;
  }
}

TEST_F(CorvaneWidgetTest, NamesAndPasswordShowAsPlainTextWithTheirDefaults) {
  Make();
  struct Case {
    const char* name;
    QString computer;
    QString password;
    QString shownComputer;
    QString shownPassword;
  };
  const Case cases[] = {
      {"values", "Room-12", "1234", "Room-12", "1234"},
      {"empty", "", "", "Set Computer Name", "No Password"},
      {"markup", "<b>Room</b>", "<i>x</i>", "<b>Room</b>", "<i>x</i>"},
  };
  for (const Case& c : cases) {
    widget_->SetComputerNameText(c.computer);
    widget_->SetPasswordText(c.password);
    EXPECT_EQ(Child<QLabel>("labelComputerNameSet")->text(), c.shownComputer) << c.name;
    EXPECT_EQ(Child<QLabel>("labelPasswordSet")->text(), c.shownPassword) << c.name;
  }
  for (const char* name : {"labelComputerNameSet", "labelPasswordSet", "labelClientName", "labelWiFi",
                           "labelEthernetName", "labelHotspot"}) {
    EXPECT_EQ(Child<QLabel>(name)->textFormat(), Qt::PlainText) << name;
  }
}

TEST_F(CorvaneWidgetTest, TheEditButtonOpensTheConnectionSettingsBox) {
  Make();
  widget_->show();
  QStringList texts;
  QTimer::singleShot(0, [&] {
    PumpUntil([] { return QApplication::activeModalWidget() != nullptr; });
    QWidget* box = QApplication::activeModalWidget();
    for (QLabel* label : box->findChildren<QLabel*>()) texts << label->text();
    box->close();
  });
  widget_->onConnectionSettingClick();
  EXPECT_TRUE(texts.contains("Connection Settings")) << texts.join(" | ").toStdString();
}

TEST_F(CorvaneWidgetTest, AConnectedPhoneShowsThePhonePageUntilItLeaves) {
  Make();
  QSignalSpy pops(widget_.get(), &CorvaneWidget::popMessage);
  ClientController* client = Singleton<ClientController>::Instance();
  ASSERT_TRUE(client->ClientConnect(2, "guid-1", Ipv4Address::Parse("127.0.0.2").value(),
                                    Ipv4Address::Parse("127.0.0.1").value(), L"<b>Phone</b>", "1.0"));
  auto* pages = Child<QStackedWidget>("infoStackedWidget");
  ASSERT_TRUE(PumpUntil([&] { return pages->currentIndex() == 1; }));
  EXPECT_EQ(Child<QLabel>("labelClientName")->text(), "<b>Phone</b>");
  ASSERT_EQ(pops.count(), 1);
  EXPECT_EQ(pops.at(0).at(0).toString(), "<b>Phone</b> Connected");

  client->ClientDisConnect(true);
  ASSERT_TRUE(PumpUntil([&] { return pages->currentIndex() == 0; }));
  ASSERT_EQ(pops.count(), 2);
  EXPECT_EQ(pops.at(1).at(0).toString(), "<b>Phone</b> Disconnected");
}

// The phone link starts before the main window is made, so a phone that knows the PC may have
// logged in before the panel exists: the panel shows it from the start, and its leaving as usual.
TEST_F(CorvaneWidgetTest, APhoneLoggedInBeforeThePanelWasMadeIsShownFromTheStart) {
  ClientController* client = Singleton<ClientController>::Instance();
  ASSERT_TRUE(client->ClientConnect(2, "guid-2", Ipv4Address::Parse("127.0.0.2").value(),
                                    Ipv4Address::Parse("127.0.0.1").value(), L"老师的手机", "1.0"));
  Make();
  auto* pages = Child<QStackedWidget>("infoStackedWidget");
  EXPECT_EQ(pages->currentIndex(), 1);
  EXPECT_EQ(Child<QLabel>("labelClientName")->text(), "老师的手机");

  client->ClientDisConnect(false);
  EXPECT_TRUE(PumpUntil([&] { return pages->currentIndex() == 0; }));
}

TEST_F(CorvaneWidgetTest, LanguageChoiceIgnoresAClearedList) {
  Make();
  QSignalSpy changes(widget_.get(), &CorvaneWidget::languageChange);
  auto* combo = Child<QComboBox>("comboBoxLanguage");
  combo->setCurrentIndex((combo->currentIndex() + 1) % 3);
  widget_->onLanguageChange(-1);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.at(0).at(0).toInt(), combo->currentIndex());
}

TEST_F(CorvaneWidgetTest, AutoStartIsStoredOnlyWhenTheLauncherDidItAndTheTeacherHearsOfAFailure) {
  // The launcher records its arguments and ends with LAUNCHER_EXIT; it sits where the program
  // would look for it.
  const std::string record = TestRoot() + "/launcher.log";
  const std::string launcher = LauncherPath();
  std::filesystem::create_directories(std::filesystem::path(launcher).parent_path());
  // The build links its real launcher there: set it aside for the recording one, and back after.
  const std::string real = launcher + ".real";
  std::error_code noLauncher;
  std::filesystem::rename(launcher, real, noLauncher);
  const std::string temp = launcher + "." + std::to_string(::getpid());
  WriteScript(temp, "[ -n \"$LAUNCHER_RECORD\" ] && echo \"$@\" >> \"$LAUNCHER_RECORD\"\nexit \"${LAUNCHER_EXIT:-0}\"\n");
  std::filesystem::rename(temp, launcher);
  ::setenv("LAUNCHER_RECORD", record.c_str(), 1);
  const std::string grant = TestRoot() + "/grant";
  const std::string refuse = TestRoot() + "/refuse";
  WriteScript(grant, "exec \"$@\"\n");
  WriteScript(refuse, "exit 126\n");

  Singleton<ApplicationSetting>::Instance()->SetAutoStart(false);
  Make();
  auto* autoStart = Child<QCheckBox>("checkBoxAutoStart");
  // The boxes that tell of a failure, closed as they come.
  QStringList told;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&told] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      for (QLabel* label : box->findChildren<QLabel*>()) told << label->text();
      box->close();
    }
  });
  closer.start(20);
  struct Case {
    const char* name;
    std::string elevation;
    const char* launcherExit;
    bool click;  // the box as the teacher sets it
    std::string recorded;
    bool stored;  // the box and the setting afterwards
  };
  const Case cases[] = {
      {"enable", grant, "0", true, "register\n", true},
      {"disable refused", refuse, "0", false, "", true},
      {"disable", grant, "0", false, "unregister\n", false},
      {"enable refused", refuse, "0", true, "", false},
      {"enable, the registration fails", grant, "1", true, "register\n", false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(record);
    told.clear();
    platform::SetElevationCommand(c.elevation);
    ::setenv("LAUNCHER_EXIT", c.launcherExit, 1);
    autoStart->setChecked(c.click);
    EXPECT_EQ(ReadFile(record), c.recorded) << c.name;
    EXPECT_EQ(Singleton<ApplicationSetting>::Instance()->GetAutoStart(), c.stored) << c.name;
    EXPECT_EQ(autoStart->isChecked(), c.stored) << c.name;
    if (c.stored == c.click) {
      EXPECT_TRUE(told.isEmpty()) << c.name << ": " << told.join(" ").toStdString();
    } else {
      EXPECT_TRUE(PumpUntil([&told] { return !told.isEmpty(); })) << c.name << ": the teacher was not told";
      EXPECT_TRUE(told.join(" ").contains("Auto start could not be changed")) << told.join(" ").toStdString();
      // Trying again alone changes nothing: the teacher hears who can help.
      EXPECT_TRUE(told.join(" ").contains("administrator")) << told.join(" ").toStdString();
    }
  }
  ::unsetenv("LAUNCHER_EXIT");
  platform::SetElevationCommand(platform::kDefaultElevationCommand);
  if (!noLauncher) {
    std::filesystem::rename(real, launcher);
  }
}

TEST_F(CorvaneWidgetTest, QRCodeTripleClickWithoutBoardCameraExplainsWhy) {
  Make();
  widget_->show();
  QString text;
  QTimer::singleShot(0, [&] {
    PumpUntil([] { return QApplication::activeModalWidget() != nullptr; });
    QWidget* box = QApplication::activeModalWidget();
    for (QLabel* label : box->findChildren<QLabel*>()) {
      text += label->text();
    }
    box->close();
  });
  auto* code = Child<QLabel>("labelQRCode");
  for (int i = 0; i < 3; ++i) {
    QTest::mouseClick(code, Qt::LeftButton);
  }
  EXPECT_TRUE(text.contains("Failed to connect to Boardora. Please make sure the Boardora Camera is connecting"))
      << text.toStdString();
}

// The calibration windows that exist, shown or not.
std::vector<CalibrateWindow*> CalibrateWindows() {
  std::vector<CalibrateWindow*> found;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = dynamic_cast<CalibrateWindow*>(widget)) {
      found.push_back(window);
    }
  }
  return found;
}

TEST_F(CorvaneWidgetTest, WithABoardCameraTheClicksOpenOneCalibrationWindowInTheirMode) {
  // A calibrated camera: the locate mode takes its photo at once and shows it undistorted.
  sim_board_camera::UseScenario({sim_board_camera::BoardCamera()});
  ASSERT_TRUE(Singleton<CameraUtils>::Instance()->WriteCustomData(board_camera_sim::kIdentityCalibration));
  Make();
  widget_->show();
  struct Case {
    const char* label;
    int page;  // the window's first page: 0 size choice, 2 corner locating
  };
  const Case cases[] = {{"labelQRCode", 2}, {"labelCorvaneIcon", 0}, {"labelQRCode", 2}};
  for (const Case& c : cases) {
    auto* label = Child<QLabel>(c.label);
    ASSERT_NE(label, nullptr) << c.label;
    for (int i = 0; i < 3; ++i) {
      QTest::mouseClick(label, Qt::LeftButton);
    }
    const std::vector<CalibrateWindow*> windows = CalibrateWindows();
    ASSERT_EQ(windows.size(), 1u) << c.label << ": the previous window stays";
    EXPECT_EQ(windows[0]->CurrentPage(), c.page) << c.label;
    EXPECT_TRUE(windows[0]->isVisible()) << c.label;
    EXPECT_TRUE(windows[0]->windowState() & Qt::WindowMaximized) << c.label;
    EXPECT_EQ(windows[0]->parentWidget(), nullptr) << c.label;
  }
  widget_.reset();
  EXPECT_TRUE(CalibrateWindows().empty()) << "the panel leaves its calibration window behind";
}

TEST_F(CorvaneWidgetTest, DownloadAddressCarriesTheRawTextUnlessItDoesNotParse) {
  Singleton<ApplicationSetting>::Instance()->SetQRCodeType(0);
  const std::string raw = "i\nu" + Singleton<ApplicationSetting>::Instance()->GetGuidSuffix() + "\n";
  struct Case {
    const char* name;
    std::string url;
    std::string expected;
  };
  const Case cases[] = {
      {"address", "http://example.invalid/app", "http://example.invalid/app?qr=i%0Au" +
                                                    Singleton<ApplicationSetting>::Instance()->GetGuidSuffix() + "%0A"},
      {"not an address", "http://exa mple.invalid/%zz", raw},
  };
  for (const Case& c : cases) {
    SetDownloadUrl(c.url);
    Make();
    EXPECT_EQ(widget_->BuildQRCodeText(), c.expected) << c.name;
    EXPECT_EQ(Scan(widget_->getQRCodePicture()), c.expected) << c.name;
    widget_->onSwitchtoOldQRCodeClicked();
    EXPECT_EQ(Scan(Child<QLabel>("labelQRCode")->pixmap(Qt::ReturnByValue)), raw) << c.name;
    widget_->onSwitchtoNewQRCodeClicked();
    EXPECT_EQ(Scan(Child<QLabel>("labelQRCode")->pixmap(Qt::ReturnByValue)), c.expected) << c.name;
  }
}

TEST_F(CorvaneWidgetTest, ATextTooLongToEncodeLeavesTheCodeEmptyAndIsLoggedOnce) {
  Singleton<ApplicationSetting>::Instance()->SetQRCodeType(0);
  SetDownloadUrl("http://example.invalid/" + std::string(5000, 'a'));
  corvane::test::LogCapture log;
  Make();
  for (int tick = 0; tick < 3; ++tick) {
    QMetaObject::invokeMethod(widget_.get(), "onUpdateQRCode");
  }
  EXPECT_TRUE(widget_->getQRCodePicture().isNull());
  EXPECT_TRUE(Child<QLabel>("labelQRCode")->pixmap(Qt::ReturnByValue).isNull());
  EXPECT_FALSE(std::filesystem::exists(GetConfigDirectoryA() + "/BarCode.bmp"));
  int lines = 0;
  for (const std::string& line : log.Lines()) {
    lines += line.find("no QR image") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(lines, 1);
}

// A port another program holds is told at the foot of the QR page, in words that say what the
// teacher loses: the phone itself for the command ports, the port alone for the others.
TEST_F(CorvaneWidgetTest, APortInUseIsToldOnTheQRPageUntilItIsFree) {
  Make();
  auto* notice = Child<QLabel>("labelPortInUse");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isHidden()) << "a notice while every port listens";
  struct Case {
    uint16_t port;
    bool phonesShutOut;
  };
  for (const Case& c : {Case{7991, true}, Case{7990, true}, Case{7995, false}, Case{7996, false}}) {
    widget_->ShowPortInUse(c.port);
    EXPECT_FALSE(notice->isHidden()) << c.port;
    EXPECT_TRUE(notice->text().contains(QString::number(c.port))) << notice->text().toStdString();
    EXPECT_EQ(notice->text().contains("Phones cannot connect"), c.phonesShutOut) << notice->text().toStdString();
  }
  widget_->ShowPortInUse(0);
  EXPECT_TRUE(notice->isHidden());
}

// The QR code is refreshed every second: the PC's addresses reach the log when they change, not
// at every refresh.
TEST_F(CorvaneWidgetTest, TheAddressesAreLoggedWhenTheyChangeNotEverySecond) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root for a network of the case's own with addresses in it";
  }
  CORVANE_CASE_IN_OWN_PROCESS();
  ASSERT_TRUE(corvane::test::EnterOwnNetwork());
  // The adapter list reads the links from the test's sysfs and their addresses from the kernel.
  const auto addAddress = [this](const char* link, const char* address) {
    sysfs_.Add(link, std::string("virtual/net/") + link);
    const std::string command = std::string("ip link add ") + link + " type veth peer name " + link +
                                "p && ip addr add " + address + "/24 dev " + link + " && ip link set " + link + " up";
    return std::system(command.c_str()) == 0;
  };
  ASSERT_TRUE(addAddress("veth0", "10.9.8.7"));
  corvane::test::LogCapture log;
  Make();
  const auto count = [&log](const std::string& text) {
    int lines = 0;
    for (const std::string& line : log.Lines()) {
      lines += line.find(text) != std::string::npos ? 1 : 0;
    }
    return lines;
  };
  for (int tick = 0; tick < 3; ++tick) {
    QMetaObject::invokeMethod(widget_.get(), "onUpdateQRCode");
  }
  EXPECT_EQ(count("local ip 10.9.8.7"), 1);
  ASSERT_TRUE(addAddress("veth1", "10.9.9.9"));
  for (int tick = 0; tick < 3; ++tick) {
    QMetaObject::invokeMethod(widget_.get(), "onUpdateQRCode");
  }
  EXPECT_EQ(count("local ip 10.9.9.9"), 1);
  EXPECT_EQ(count("local ip 10.9.8.7"), 2) << "the changed list is logged whole";
}

}  // namespace
