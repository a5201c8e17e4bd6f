#include <gtest/gtest.h>
#include <json/json.h>

#include <signal.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <ostream>
#include <mutex>
#include <string>
#include <vector>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/GlobalConfig.h"
#include "phone/hotspot/HotspotController.h"
#include "phone/hotspot/service/ServiceCommand.h"
#include "phone/link/network/LocalCommandPort.h"
#include "phone/link/network/NetworkController.h"
#include "phone/tests/HotspotTestSupport.h"
#include "platform/net/Wireless.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/FakeWireless.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"

// The hotspot controller's PC paths: the elevated service (older Windows) at its socket in the
// test's runtime folder (in a private network namespace), and the Windows 10 program Wavemast (the fake one beside the test programs).

using corvane::test::FakeService;
using corvane::test::ParseJson;
using corvane::test::StatusRecorder;
using corvane::test::WaitUntil;
using Status = HotspotController::HotspotStatus;

namespace {

// The local command server as the controller's failure notice reaches it.
class CountingLocalPort : public LocalCommandPort {
 public:
  bool StartWorkers() override { return true; }
  bool StartServer() override { return true; }
  uint16_t ServerPort() const override { return 0; }
  std::size_t GetSessionCount() override { return 1; }
  void NotifyStatusChanged() override {}
  void SendStatusWithError(int errorCode) override {
    if (errorCode == 1) {
      ++errors;
    }
  }
  bool Response(int, const std::string&) override { return true; }
  std::atomic<int> errors{0};
};

void WriteGlobalConfig(const std::string& windowsVersion) {
  const std::string path = corvane::test::TestRoot() + "/global-config.ini";
  std::ofstream(path) << "[GENERAL]\nWindowsVersion=" << windowsVersion << "\n";
  GlobalConfig::SetPathForTesting(path);
}

class ServicePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CORVANE_CASE_IN_OWN_PROCESS();
    if (!corvane::test::EnterPrivateNetwork()) {
      GTEST_SKIP() << "needs root and ip(8) for a private network namespace";
    }
    ASSERT_TRUE(corvane::test::AddInterface("cvhot0", "192.0.2.1/24"));
    sysfs_.Add("cvhot0", "virtual/net/cvhot0");
    sysfs_.Use();
    platform::Wireless::SetProviderForTesting(std::make_shared<corvane::test::FakeWireless>("cvhot0"));
    WriteGlobalConfig("6.1");
    Singleton<ApplicationSetting>::Instance()->Init();
    Singleton<NetworkController>::Instance()->AttachLocalCommandPort(&localPort_);
  }
  void TearDown() override {
    SetServiceReplyTimeoutForTesting(kServiceReplyTimeout);
    Singleton<NetworkController>::Instance()->AttachLocalCommandPort(nullptr);
    platform::Wireless::SetProviderForTesting(nullptr);
    GlobalConfig::SetPathForTesting("");
  }

  // Failures reach the local peer through the link, as start-up has it.
  static void NoticeThroughTheLink(HotspotController& controller) {
    controller.SetLocalPeerErrorNotice([] { Singleton<NetworkController>::Instance()->NotifyLocalStatusError(); });
  }

  corvane::test::FakeSysfs sysfs_;
  CountingLocalPort localPort_;
};

struct ReplyCase {
  const char* name;
  std::vector<std::string> serviceOptions;
  Status status;
};

void PrintTo(const ReplyCase& value, std::ostream* out) { *out << value.name; }

class StartReplyTest : public ServicePathTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(StartReplyTest, TheReplySettlesTheStart) {
  corvane::test::LogCapture log;
  FakeService service(GetParam().serviceOptions);
  ASSERT_TRUE(service.Ready());
  HotspotController controller;
  // What a listener reads when it hears the outcome (listeners run in the order they were added).
  std::mutex heardMutex;
  std::string ipWhenHeard = "(not heard)";
  const int listener = controller.AddStatusListener([&](HotspotController::HotspotStatus status) {
    if (status == GetParam().status) {
      std::lock_guard<std::mutex> lock(heardMutex);
      ipWhenHeard = controller.GetIp();
    }
  });
  StatusRecorder recorder(controller);

  controller.OpenHotspot(false);
  ASSERT_TRUE(recorder.WaitFor(GetParam().status));

  const bool opened = GetParam().status == HotspotController::Opened;
  EXPECT_EQ(controller.GetHotspotState(), opened ? HotspotController::Opened : HotspotController::Closed);
  EXPECT_EQ(recorder.Statuses(), (std::vector<int>{HotspotController::Opening, GetParam().status}));
  EXPECT_EQ(controller.GetIp(), opened ? "192.0.2.1" : "");
  {
    std::lock_guard<std::mutex> lock(heardMutex);
    EXPECT_EQ(ipWhenHeard, opened ? "192.0.2.1" : "");
  }
  controller.RemoveStatusListener(listener);

  const std::vector<std::string> commands = service.Commands();
  ASSERT_EQ(commands.size(), 1u);
  const Json::Value request = ParseJson(commands[0]);
  const std::string password = Singleton<ApplicationSetting>::Instance()->GetHotspotPassword();
  ASSERT_FALSE(password.empty());
  EXPECT_EQ(request.getMemberNames(), (std::vector<std::string>{"act", "password", "rport", "share", "ssid"}));
  EXPECT_EQ(request["act"], -2);
  EXPECT_EQ(request["ssid"].asString(), controller.GetSsid());
  EXPECT_EQ(request["ssid"].asString().rfind("Corvane_", 0), 0u);
  EXPECT_EQ(request["password"].asString(), password);
  EXPECT_EQ(request["share"], false);
  EXPECT_TRUE(request["rport"].isIntegral());
  for (const std::string& line : log.Lines()) {
    EXPECT_EQ(line.find(password), std::string::npos) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, StartReplyTest,
    ::testing::Values(ReplyCase{"Started", {"--code", "0"}, HotspotController::Opened},
                      ReplyCase{"AdapterNotStarted", {"--code", "1"}, HotspotController::AdapterNotStarted},
                      ReplyCase{"AdapterUnsupported", {"--code", "3"}, HotspotController::AdapterUnsupported},
                      ReplyCase{"Failed", {"--code", "-1"}, HotspotController::StartFailed},
                      ReplyCase{"UnknownCode", {"--code", "2"}, HotspotController::StartFailed},
                      ReplyCase{"NoCode", {"--reply", "{}"}, HotspotController::StartFailed},
                      ReplyCase{"CodeNotANumber", {"--reply", "{\"code\": \"0\"}"}, HotspotController::StartFailed},
                      ReplyCase{"NotJson", {"--reply", "started"}, HotspotController::StartFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServicePathTest, TheLocalPeerHearsOfAFailureOnlyWhenItAsked) {
  FakeService service({"--code", "1"});
  ASSERT_TRUE(service.Ready());
  HotspotController controller;
  NoticeThroughTheLink(controller);
  StatusRecorder recorder(controller);

  controller.OpenHotspot(false);
  ASSERT_TRUE(recorder.WaitFor(HotspotController::AdapterNotStarted, std::chrono::seconds(10), 1));
  EXPECT_EQ(localPort_.errors.load(), 0);

  controller.OpenHotspot(true);
  ASSERT_TRUE(recorder.WaitFor(HotspotController::AdapterNotStarted, std::chrono::seconds(10), 2));
  // The local peer hears of it after the status listeners.
  EXPECT_TRUE(corvane::test::PollUntil([this] { return localPort_.errors.load() == 1; }));
  EXPECT_EQ(localPort_.errors.load(), 1);
}

TEST_F(ServicePathTest, CloseStopsTheServicesHotspotAndKeepsTheAddress) {
  FakeService service({"--code", "0"});
  ASSERT_TRUE(service.Ready());
  HotspotController controller;
  StatusRecorder recorder(controller);
  controller.OpenHotspot(false);
  ASSERT_TRUE(recorder.WaitFor(HotspotController::Opened));

  controller.CloseHotspot();
  ASSERT_TRUE(recorder.WaitFor(HotspotController::Closed));
  const std::vector<std::string> commands = service.Commands();
  ASSERT_EQ(commands.size(), 2u);
  const Json::Value stop = ParseJson(commands[1]);
  EXPECT_EQ(stop["act"], -4);
  EXPECT_EQ(controller.GetHotspotState(), HotspotController::Closed);
  EXPECT_EQ(controller.GetIp(), "192.0.2.1");
  EXPECT_EQ(recorder.Statuses(), (std::vector<int>{HotspotController::Opening, HotspotController::Opened,
                                                   HotspotController::Closing, HotspotController::Closed}));
}

TEST_F(ServicePathTest, TheServicesStopNoticeClosesOnce) {
  FakeService service({"--code", "0"});
  ASSERT_TRUE(service.Ready());
  HotspotController controller;
  StatusRecorder recorder(controller);
  controller.OpenHotspot(false);
  ASSERT_TRUE(recorder.WaitFor(HotspotController::Opened));

  controller.OnServiceHotspotStopped();
  controller.OnServiceHotspotStopped();
  EXPECT_EQ(recorder.Count(HotspotController::ServiceStopped), 1);
  EXPECT_EQ(controller.GetHotspotState(), HotspotController::Closed);
}

TEST_F(ServicePathTest, AServiceThatNeverAnswersFailsTheStartAfterItsWait) {
  FakeService service({"--silent"});
  ASSERT_TRUE(service.Ready());
  // The wait's end is under test, not its length.
  const auto wait = std::chrono::seconds(2);
  SetServiceReplyTimeoutForTesting(wait);
  HotspotController controller;
  NoticeThroughTheLink(controller);
  StatusRecorder recorder(controller);
  const auto start = std::chrono::steady_clock::now();
  controller.OpenHotspot(true);
  ASSERT_TRUE(recorder.WaitFor(HotspotController::StartFailed, std::chrono::seconds(60)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, wait);
  EXPECT_EQ(controller.GetHotspotState(), HotspotController::Closed);
  EXPECT_EQ(localPort_.errors.load(), 0);  // no notice after a wait that ran out
}

}  // namespace
