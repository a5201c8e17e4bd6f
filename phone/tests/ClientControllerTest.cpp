#include <gtest/gtest.h>

#include <QObject>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/gui/UIController.h"
#include "core/notify/NotificationCenter.h"
#include "core/notify/NotificationNames.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/slidehost/SlidehostConnectionState.h"
#include "core/utils/CommonUtils.h"
#include "phone/features/filetransfer/FileTransfer.h"
#include "phone/features/filetransfer/FileTransferProtocolHandler.h"
#include "phone/features/filetransfer/FileTransferRegistry.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/tests/RecordingFeature.h"
#include "phone/tests/RecordingPhone.h"
#include "platform/ini/IniFile.h"
#include "tests/support/TestRoot.h"

namespace {

using namespace std::chrono_literals;

// Every announcement of the phone's arrival and departure, in order: notifications by name, the
// user interface's signals as "ui connect" / "ui disconnect popup" / "ui disconnect quiet".
class Announcements : public VXINotificationObserver {
 public:
  Announcements() {
    for (const char* name :
         {kClientConnectedNotification, kClientDisconnectedNotification, kAllClientsDisconnectedNotification}) {
      NotificationCenter::Instance()->AddObserver(name, this);
    }
    UIController* ui = Singleton<UIController>::Instance();
    QObject::connect(ui, &UIController::clientConnect, [this] { Add("ui connect"); });
    QObject::connect(ui, &UIController::clientDisconnect,
                     [this](bool popup) { Add(popup ? "ui disconnect popup" : "ui disconnect quiet"); });
  }
  void OnNotification(const std::string& name, void*) override { Add(name); }

  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> taken;
    taken.swap(seen_);
    return taken;
  }

 private:
  void Add(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.push_back(what);
  }

  std::mutex mutex_;
  std::vector<std::string> seen_;
};

// Registered for the process's life, as the centre expects of its observers.
Announcements& Heard() {
  static Announcements announcements;
  return announcements;
}

const std::vector<std::string> kConnected = {kClientConnectedNotification, "ui connect"};
const std::vector<std::string> kDisconnectedWithPopup = {kClientDisconnectedNotification, "ui disconnect popup",
                                                         kAllClientsDisconnectedNotification};
const std::vector<std::string> kDisconnectedQuietly = {kClientDisconnectedNotification, "ui disconnect quiet",
                                                       kAllClientsDisconnectedNotification};

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ClientControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Singleton<ApplicationSetting>::Instance()->Init();
    Heard().Take();
  }

  // `ip` empty: no address.
  bool Connect(ClientController& controller, const std::string& guid, const std::string& ip = "127.0.0.1") {
    return controller.ClientConnect(5, guid, Ipv4Address::Parse(ip).value_or(Ipv4Address()),
                                    Ipv4Address::Parse("127.0.0.1").value(), L"Teacher’s phone", "2.1.0");
  }

  static bool WaitUntilDisconnected(ClientController& controller, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (controller.IsClientConnected() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    return !controller.IsClientConnected();
  }

  // Short periods for the time-out cases; the product's are 3 s and 30 s.
  static ClientController::Timing Fast() {
    ClientController::Timing timing;
    timing.checkInterval = 50ms;
    timing.defaultBeatTimeoutMs = 400;
    timing.extendedBeatTimeoutMs = 600000;
    return timing;
  }
};

TEST_F(ClientControllerTest, APhoneWithoutAddressOrGuidIsNotTaken) {
  ClientController controller;
  EXPECT_FALSE(Connect(controller, "", "127.0.0.1"));
  EXPECT_FALSE(Connect(controller, "phone-1", ""));
  EXPECT_FALSE(controller.IsClientConnected());
  EXPECT_FALSE(controller.ClientDisConnect(true)) << "nobody to disconnect";
  EXPECT_TRUE(Heard().Take().empty());
}

TEST_F(ClientControllerTest, ConnectAndDisconnectAnnounceThePhoneAndKeepItsName) {
  ClientController controller;
  ApplicationSetting* settings = Singleton<ApplicationSetting>::Instance();
  const std::wstring receive = settings->GetClientReceiveDirectory();

  ASSERT_TRUE(Connect(controller, "phone-1"));
  EXPECT_EQ(Heard().Take(), kConnected);
  EXPECT_TRUE(controller.IsClientConnected());
  EXPECT_EQ(controller.GetClientGuid(), "phone-1");
  EXPECT_EQ(controller.GetClientIp().ToString(), "127.0.0.1");
  EXPECT_EQ(controller.GetLocalIp().ToString(), "127.0.0.1");
  EXPECT_EQ(controller.GetClientPlatform(), 5);
  const std::string folder = CommonUtils::WideToUtf8(settings->GetClientReceiveDirectory());
  EXPECT_NE(folder.find("phone-1"), std::string::npos) << "the receive folder follows the phone: " << folder;

  EXPECT_TRUE(controller.ClientDisConnect(true));
  EXPECT_EQ(Heard().Take(), kDisconnectedWithPopup);
  EXPECT_FALSE(controller.IsClientConnected());
  EXPECT_TRUE(controller.GetClientIp().IsUnspecified());
  EXPECT_EQ(controller.GetClientName(), L"Teacher’s phone");
  EXPECT_EQ(settings->GetClientReceiveDirectory(), receive);

  EXPECT_FALSE(controller.ClientDisConnect(true));
  EXPECT_TRUE(Heard().Take().empty());
}

TEST_F(ClientControllerTest, ANewLoginEndsTheOldSessionQuietlyFirst) {
  ClientController controller;
  ASSERT_TRUE(Connect(controller, "phone-1"));
  ASSERT_TRUE(Connect(controller, "phone-2"));
  EXPECT_EQ(Heard().Take(), Joined(Joined(kConnected, kDisconnectedQuietly), kConnected));
  EXPECT_EQ(controller.GetClientGuid(), "phone-2");
}

TEST_F(ClientControllerTest, SilenceEndsTheSessionWithAPopup) {
  ClientController controller(Fast());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Connect(controller, "phone-1"));
  ASSERT_TRUE(WaitUntilDisconnected(controller, 20s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);
  EXPECT_EQ(Heard().Take(), Joined(kConnected, kDisconnectedWithPopup));
}

TEST_F(ClientControllerTest, BeatsAndTheExtendedTimeKeepThePhoneUntilTheDefaultReturns) {
  // A default time far above the beats' spacing, so that a loaded machine's pause between two beats
  // does not pass for silence.
  ClientController::Timing timing = Fast();
  timing.defaultBeatTimeoutMs = 1500;
  ClientController controller(timing);
  ASSERT_TRUE(Connect(controller, "phone-1"));
  // Beats for twice the default time, then silence as long with the extended time.
  for (int i = 0; i < 30; ++i) {
    controller.UpdateLastBeat();
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(controller.IsClientConnected()) << "a beating phone was dropped";

  controller.ExtendBeatDisconnectTime();
  std::this_thread::sleep_for(3000ms);
  EXPECT_TRUE(controller.IsClientConnected()) << "the extended time did not hold";

  controller.DefaultBeatDisconnectTime();
  EXPECT_TRUE(WaitUntilDisconnected(controller, 20s));
}

TEST_F(ClientControllerTest, ALoginRestoresTheDefaultTime) {
  ClientController controller(Fast());
  controller.ExtendBeatDisconnectTime();
  ASSERT_TRUE(Connect(controller, "phone-1"));
  EXPECT_TRUE(WaitUntilDisconnected(controller, 20s));
}

TEST_F(ClientControllerTest, LoginAndStopAllCloseTheOpenFileTransfers) {
  auto* registry = FileTransferRegistry::GetInstance();
  const auto Open = [](const std::string& key) {
    auto transfer = std::make_shared<FileTransfer>(corvane::test::TestRoot(), "photo.jpg", 10, "phone", key,
                                                   "0123456789abcdef0123456789abcdef", key);
    EXPECT_TRUE(transfer->Init());
    EXPECT_TRUE(FileTransferRegistry::GetInstance()->Add(key, transfer));
    return transfer;
  };
  RecordingPhone phone;
  PhoneFeatureRegistry features(phone);
  ASSERT_TRUE(features.Register(*FileTransferProtocolHandler::GetInstance(), 1));
  ClientController controller(Fast(), features);
  const auto before = Open("k1");
  ASSERT_TRUE(Connect(controller, "guid-1"));
  EXPECT_FALSE(before->IsOpen());
  EXPECT_EQ(registry->Find("k1"), nullptr);

  const auto during = Open("k2");
  controller.StopAllMoudle();
  EXPECT_FALSE(during->IsOpen());
  EXPECT_EQ(registry->Find("k2"), nullptr);
  controller.ClientDisConnect(false);
}

TEST_F(ClientControllerTest, FeaturesHearOfTheLoginFirstAndStopWhenThePhoneGoes) {
  RecordingPhone phone;
  PhoneFeatureRegistry features(phone);
  std::vector<std::string> calls;
  RecordingFeature recordings("recordings", {}, calls);
  RecordingFeature files("files", {}, calls);
  ASSERT_TRUE(features.Register(recordings, 2));
  ASSERT_TRUE(features.Register(files, 1));
  ClientController controller(Fast(), features);
  ASSERT_TRUE(Connect(controller, "guid-1"));
  ASSERT_TRUE(Connect(controller, "guid-2"));  // the first phone is let go after the login is heard
  controller.ClientDisConnect(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"files logging in", "recordings logging in", "files logging in",
                                             "recordings logging in", "files gone", "recordings gone", "files gone",
                                             "recordings gone"}));
}

TEST_F(ClientControllerTest, ThePresentationServiceLearnsOfTheConnection) {
  const std::string config = SlidehostConfigPath();
  std::filesystem::create_directories(std::filesystem::path(config).parent_path());
  std::ofstream(config) << "[StartConfig]\nIsCorvaneConnected=0\nOther=kept\n";
  const auto State = [&config] {
    std::string value;
    platform::IniFile::ReadString(config, "StartConfig", "IsCorvaneConnected", value);
    return value;
  };
  ClientController controller(Fast());
  ASSERT_TRUE(Connect(controller, "guid-1"));
  EXPECT_EQ(State(), "1");
  controller.ClientDisConnect(false);
  EXPECT_EQ(State(), "0");
  std::string other;
  EXPECT_TRUE(platform::IniFile::ReadString(config, "StartConfig", "Other", other));
}

TEST_F(ClientControllerTest, SessionIdsAreFreshUuidTexts) {
  ClientController controller;
  const std::string first = controller.NewSessionId();
  const std::string second = controller.NewSessionId();
  EXPECT_NE(first, second);
  EXPECT_EQ(controller.GetSessionId(), second);
  ASSERT_EQ(second.size(), 36u);
  for (std::size_t i = 0; i < second.size(); ++i) {
    const char c = second[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(c, '-');
    } else {
      EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << second;
    }
  }
}

}  // namespace
