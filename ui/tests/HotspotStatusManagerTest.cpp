#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/GlobalConfig.h"
#include "phone/hotspot/HotspotController.h"
#include "phone/link/client/ClientController.h"
#include "phone/tests/HotspotTestSupport.h"
#include "platform/mcu/McuManager.h"
#include "platform/net/Adapters.h"
#include "platform/net/Wireless.h"
#include "platform/winmsg/WindowMessages.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/FakeWireless.h"
#include "tests/support/OffscreenApp.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/TestRoot.h"
#include "ui/HotspotStatusManager.h"
#include "ui/WindowMessageDelivery.h"
#include "ui/tests/ProgramPanelLinks.h"

// The hotspot switch with the real controller on the elevated service's path: the fake service at
// its socket in the test's runtime folder answers the start.

using corvane::test::FakeService;
using corvane::test::StatusRecorder;
using corvane::test::WaitUntil;

namespace {

constexpr char kWindowClass[] = "CorvaneHotspotTestWindow";
constexpr char kWindowTitle[] = "hotspot";

// Counts the native messages that reached the filters, so a test knows one was handled.
class MessageCounter : public QAbstractNativeEventFilter {
 public:
  MessageCounter() { QCoreApplication::instance()->installNativeEventFilter(this); }
  ~MessageCounter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
  bool nativeEventFilter(const QByteArray&, void*, long*) override {
    ++count;
    return false;
  }
  std::atomic<int> count{0};
};

// What the open modal box showed: its labels' texts; the box is then ended with `button`.
struct SeenBox {
  bool shown = false;
  std::vector<QString> labels;
};

// Looks for the modal box every 20 ms (for at most 120 s) and answers the first one seen. Arm it
// before anything that may open the box: a wait that runs the event loop would otherwise enter the
// box's own loop with nobody there to answer it.
void AnswerNextBox(SeenBox& seen, const QString& button) {
  auto* poll = new QTimer;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  QObject::connect(poll, &QTimer::timeout, [poll, deadline, &seen, button] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) {
      if (std::chrono::steady_clock::now() > deadline) {
        poll->deleteLater();
        poll->stop();
      }
      return;
    }
    poll->stop();
    poll->deleteLater();
    seen.shown = true;
    for (QLabel* label : box->findChildren<QLabel*>()) {
      seen.labels.push_back(label->text());
    }
    for (QPushButton* candidate : box->findChildren<QPushButton*>()) {
      if (candidate->objectName() == button) {
        QTest::mouseClick(candidate, Qt::LeftButton);
        return;
      }
    }
  });
  poll->start(20);
}

bool Contains(const std::vector<QString>& texts, const QString& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class HotspotStatusManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CORVANE_CASE_IN_OWN_PROCESS();
    if (!corvane::test::EnterPrivateNetwork()) {
      GTEST_SKIP() << "needs root and ip(8) for a private network namespace";
    }
    corvane::test::OffscreenApp();
    controller_ = Singleton<HotspotController>::Instance();
    ASSERT_TRUE(corvane::test::AddInterface("cvhot0", "192.0.2.1/24"));
    sysfs_.Add("cvhot0", "virtual/net/cvhot0");
    sysfs_.Use();
    UseHostedInterface("cvhot0");
    UseWindowsVersion("6.1");
    Singleton<ApplicationSetting>::Instance()->Init();
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    switch_ = new QCheckBox(window_.get());
    label_ = new QLabel(window_.get());
    layout->addWidget(switch_);
    layout->addWidget(label_);
    window_->show();
  }
  void TearDown() override {
    window_.reset();
    platform::Wireless::SetProviderForTesting(nullptr);
    GlobalConfig::SetPathForTesting("");
  }

  void UseHostedInterface(const std::string& name) {
    platform::Wireless::SetProviderForTesting(std::make_shared<corvane::test::FakeWireless>(name));
  }
  void UseWindowsVersion(const std::string& version) {
    const std::string path = corvane::test::TestRoot() + "/global-config.ini";
    std::ofstream(path) << "[GENERAL]\nWindowsVersion=" << version << "\n";
    GlobalConfig::SetPathForTesting(path);
  }

  // Flips the switch on as a user would and waits until the manager has settled it.
  void SwitchOn(int settledStatus, StatusRecorder& recorder) {
    switch_->setChecked(true);
    ASSERT_TRUE(recorder.WaitFor(settledStatus, std::chrono::seconds(20)));
    ASSERT_TRUE(WaitUntil([&] { return switch_->isEnabled(); }));
  }

  // Made after the test entered its network namespace: its worker thread sends from there.
  HotspotController* controller_ = nullptr;
  corvane::test::FakeSysfs sysfs_;
  std::unique_ptr<QWidget> window_;
  QCheckBox* switch_ = nullptr;
  QLabel* label_ = nullptr;
};

TEST_F(HotspotStatusManagerTest, AnOpenedHotspotShowsItsNameAndTheServicesStopNoticeClosesItOnce) {
  FakeService service({"--code", "0"});
  ASSERT_TRUE(service.Ready());
  HotspotStatusManager manager(ProgramPanelLinks(), 1);
  manager.BindHotspotSwitch(switch_, label_, true);
  StatusRecorder recorder(*controller_);
  SwitchOn(HotspotController::Opened, recorder);

  EXPECT_TRUE(switch_->isChecked());
  const std::string password = Singleton<ApplicationSetting>::Instance()->GetHotspotPassword();
  EXPECT_EQ(label_->text().toStdString(),
            "Hotspot name : " + controller_->GetSsid() + "\nHotspot password: " + password);
  EXPECT_EQ(controller_->GetSsid().rfind("Corvane_", 0), 0u);

  WindowMessageDelivery delivery;
  ASSERT_TRUE(delivery.Open(kWindowClass, kWindowTitle));
  MessageCounter delivered;
  const platform::WindowHandle window = platform::WindowMessages::FindWindow(kWindowClass, kWindowTitle);
  ASSERT_TRUE(platform::WindowMessages::Send(window, {HotspotStatusManager::kServiceHotspotStoppedMessage, 0, 0}));
  ASSERT_TRUE(WaitUntil([&] { return !switch_->isChecked() && delivered.count == 1; }));
  ASSERT_TRUE(WaitUntil([&] { return !label_->text().startsWith("Hotspot name"); }));
  EXPECT_EQ(label_->text(), "Hotspot may be unstable. It is recommended to use Wi-Fi if available.");

  ASSERT_TRUE(platform::WindowMessages::Send(window, {HotspotStatusManager::kServiceHotspotStoppedMessage, 0, 0}));
  ASSERT_TRUE(WaitUntil([&] { return delivered.count == 2; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(recorder.Count(HotspotController::ServiceStopped), 1);
  EXPECT_FALSE(switch_->isChecked());
  EXPECT_TRUE(switch_->isEnabled());
}

struct DialogCase {
  const char* name;
  std::string windowsVersion;
  std::vector<std::string> serviceOptions;
  int status;
  QString title;
  QString firstLine;
  QString button;
};

void PrintTo(const DialogCase& value, std::ostream* out) { *out << value.name; }

class FailureDialogTest : public HotspotStatusManagerTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(FailureDialogTest, TheFailureShowsItsDialog) {
  UseWindowsVersion(GetParam().windowsVersion);
  FakeService service(GetParam().serviceOptions);
  ASSERT_TRUE(service.Ready());
  HotspotStatusManager manager(ProgramPanelLinks(), 1);
  manager.BindHotspotSwitch(switch_, label_, false);
  StatusRecorder recorder(*controller_);
  SeenBox seen;
  AnswerNextBox(seen, GetParam().button);
  if (GetParam().windowsVersion == "10.0") {
    // Wavemast's path: the failure itself is reported as the controller would.
    emit manager.startupWifiFailed(GetParam().status);
  } else {
    QTimer::singleShot(0, [&] { switch_->setChecked(true); });
    ASSERT_TRUE(recorder.WaitFor(GetParam().status, std::chrono::seconds(30)));
  }
  ASSERT_TRUE(WaitUntil([&] { return seen.shown; }));
  EXPECT_TRUE(Contains(seen.labels, GetParam().title)) << GetParam().title.toStdString();
  EXPECT_TRUE(Contains(seen.labels, GetParam().firstLine)) << GetParam().firstLine.toStdString();
  EXPECT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, FailureDialogTest,
    ::testing::Values(
        DialogCase{"StartFailedWindows10", "10.0", {"--code", "-1"}, HotspotController::StartFailed,
                   "Fail to Start Hotspot",
                   "<html><head/><body><p>Your WIFI may be disabled or occupied, please confirm:</p><p>1. Your computer "
                   "has enable system hotspot;</p><p>2. You have close other softwares which occupy system "
                   "hotspot.</p></body></html>",
                   "confirmButton"},
        DialogCase{"StartFailedOlderWindows", "6.1", {"--code", "-1"}, HotspotController::StartFailed,
                   "Fail to Start Hotspot",
                   "Your NIC driver may experience problems. Please restart your computer and try starting hotspot "
                   "again.",
                   "cancelButton"},
        DialogCase{"AdapterNotStarted", "6.1", {"--code", "1"}, HotspotController::AdapterNotStarted,
                   "Failed to Start Hotspot", "Your wireless adapter is unstarted. Please confirm:", "okButton"},
        DialogCase{"AdapterUnsupported", "6.1", {"--code", "3"}, HotspotController::AdapterUnsupported,
                   "Failed to Start Hotspot", "Your NIC driver unable to start hotspot.", "okButton"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HotspotStatusManagerTest, TheFirstFailureAfterAResetShowsNoDialogTheNextOneDoes) {
  FakeService service({"--code", "1"});
  ASSERT_TRUE(service.Ready());
  HotspotStatusManager manager(ProgramPanelLinks(), 1);
  manager.BindHotspotSwitch(switch_, label_, false);
  StatusRecorder recorder(*controller_);
  manager.ResetStartupSucceeded();

  SeenBox seen;
  AnswerNextBox(seen, "okButton");
  switch_->setChecked(true);
  ASSERT_TRUE(recorder.WaitFor(HotspotController::AdapterNotStarted, std::chrono::seconds(20), 1));
  ASSERT_TRUE(WaitUntil([&] { return switch_->isEnabled(); }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(seen.shown);

  switch_->setChecked(true);
  ASSERT_TRUE(recorder.WaitFor(HotspotController::AdapterNotStarted, std::chrono::seconds(20), 2));
  EXPECT_TRUE(WaitUntil([&] { return seen.shown; }));
  EXPECT_TRUE(Contains(seen.labels, "Your wireless adapter is unstarted. Please confirm:"));
}

TEST_F(HotspotStatusManagerTest, AFailureWhileSwitchAndLabelAreHiddenShowsNoDialog) {
  FakeService service({"--code", "3"});
  ASSERT_TRUE(service.Ready());
  HotspotStatusManager manager(ProgramPanelLinks(), 1);
  manager.BindHotspotSwitch(switch_, label_, false);
  StatusRecorder recorder(*controller_);
  switch_->hide();
  label_->hide();
  SeenBox seen;
  AnswerNextBox(seen, "okButton");
  switch_->setChecked(true);
  ASSERT_TRUE(recorder.WaitFor(HotspotController::AdapterUnsupported, std::chrono::seconds(20)));
  ASSERT_TRUE(WaitUntil([&] { return switch_->isEnabled(); }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(seen.shown);
}

struct PhoneCase {
  const char* name;
  std::string hostedInterface;
  std::string phoneIp;
  bool disconnected;
};

void PrintTo(const PhoneCase& value, std::ostream* out) { *out << value.name; }

class LostHotspotPhoneTest : public HotspotStatusManagerTest, public ::testing::WithParamInterface<PhoneCase> {};

TEST_P(LostHotspotPhoneTest, APhoneOnTheClosedHotspotIsDisconnected) {
  UseHostedInterface(GetParam().hostedInterface);
  FakeService service({"--code", "0"});
  ASSERT_TRUE(service.Ready());
  HotspotStatusManager manager(ProgramPanelLinks(), 1);
  manager.BindHotspotSwitch(switch_, label_, false);
  StatusRecorder recorder(*controller_);
  SwitchOn(HotspotController::Opened, recorder);

  ClientController* client = Singleton<ClientController>::Instance();
  ASSERT_TRUE(client->ClientConnect(1, "phone-guid", Ipv4Address::Parse(GetParam().phoneIp).value(),
                                    Ipv4Address::Parse("192.0.2.1").value(), L"phone", "1.0"));
  switch_->setChecked(false);
  ASSERT_TRUE(recorder.WaitFor(HotspotController::Closed, std::chrono::seconds(20)));
  ASSERT_TRUE(WaitUntil([&] { return switch_->isEnabled(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(client->GetClientIp().IsUnspecified(), GetParam().disconnected);
  client->ClientDisConnect(false);
}

INSTANTIATE_TEST_SUITE_P(Phones, LostHotspotPhoneTest,
                         ::testing::Values(PhoneCase{"OnTheHotspot", "cvhot0", "192.0.2.77", true},
                                           PhoneCase{"OnAnotherNetwork", "cvhot0", "198.51.100.5", false},
                                           PhoneCase{"NoHotspotAddressYet", "", "192.0.2.77", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs `action` on the GUI thread once `ready` holds, checking every 20 ms for at most 20 s; runs
// inside a dialog's nested event loop as well.
void WhenReady(const std::function<bool()>& ready, const std::function<void()>& action) {
  auto* poll = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, tries, ready, action] {
    const bool now = ready();
    if (now || ++*tries > 1000) {
      poll->stop();
      poll->deleteLater();
      if (now) {
        action();
      }
    }
  });
  poll->start(20);
}

TEST_F(HotspotStatusManagerTest, ABoardsRefusalShowsTheDialogAndReportsDuringItAreStillHandled) {
  // The PC inside the panel, the mapping adapter present: the board's hotspot is used.
  const std::string sys = corvane::test::TestRoot() + "/panel-sys";
  const std::string eth = sys + "/devices/pci0000:00/0000:00:03.0/net/eth0";
  std::filesystem::create_directories(eth);
  std::ofstream(eth + "/address") << "52:54:00:12:34:56\n";
  std::ofstream(eth + "/addr_len") << "6\n";
  std::filesystem::create_directories(sys + "/class/net");
  std::filesystem::create_directory_symlink(eth, sys + "/class/net/eth0");
  platform::Adapters::SetSysfsRootForTesting(sys + "/class/net");
  const std::string routes = corvane::test::TestRoot() + "/panel-route";
  std::ofstream(routes) << "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
                        << "eth0\t00000000\t0135A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
  platform::Adapters::SetRouteTableForTesting(routes);
  corvane::test::FakeMcu mcu(platform::McuManager::SocketPath());
  ASSERT_TRUE(mcu.Ready());
  controller_->Init();
  ASSERT_TRUE(mcu.WaitReceived("fb340c00"));
  ASSERT_TRUE(mcu.Packet("34", "0d", corvane::test::Hex("NLTQ572_2G_410")));
  ASSERT_TRUE(mcu.WaitReceived("fb340000"));
  ASSERT_TRUE(mcu.Packet("34", "01", "00"));
  ASSERT_TRUE(WaitUntil([&] { return controller_->IsMcuHotspotSupported(); }));

  HotspotStatusManager manager(ProgramPanelLinks(), 1);
  manager.BindHotspotSwitch(switch_, label_, false);
  StatusRecorder recorder(*controller_);
  switch_->setChecked(true);
  ASSERT_TRUE(mcu.WaitReceived("fb3404010001"));
  ASSERT_TRUE(mcu.Packet("34", "05", "00"));

  // While the failure dialog is open the board reports its hotspot off; that report is handled
  // and the dialog can still be answered.
  bool shown = false;
  bool closedWhileOpen = false;
  WhenReady([] { return QApplication::activeModalWidget() != nullptr; },
            [&] {
              shown = true;
              ASSERT_TRUE(mcu.Packet("34", "01", "00"));
              WhenReady([&] { return recorder.Count(HotspotController::Closed) >= 1; },
                        [&] {
                          closedWhileOpen = QApplication::activeModalWidget() != nullptr;
                          QWidget* box = QApplication::activeModalWidget();
                          for (QPushButton* button : box->findChildren<QPushButton*>()) {
                            if (button->objectName() == "cancelButton") {
                              QTest::mouseClick(button, Qt::LeftButton);
                            }
                          }
                        });
            });
  ASSERT_TRUE(recorder.WaitFor(HotspotController::StartFailed));
  ASSERT_TRUE(WaitUntil([&] { return shown && recorder.Count(HotspotController::Closed) >= 1; }));
  EXPECT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
  EXPECT_TRUE(closedWhileOpen);
  EXPECT_FALSE(switch_->isChecked());
  EXPECT_TRUE(switch_->isEnabled());
  platform::Adapters::SetSysfsRootForTesting("");
  platform::Adapters::SetRouteTableForTesting("");
}

}  // namespace
