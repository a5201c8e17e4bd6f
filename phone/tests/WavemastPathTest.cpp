#include <gtest/gtest.h>
#include <json/json.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/ipc/IPCClient.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/CommonUtils.h"
#include "core/utils/GlobalConfig.h"
#include "phone/hotspot/HotspotController.h"
#include "phone/tests/HotspotTestSupport.h"
#include "platform/net/Wireless.h"
#include "platform/process/Process.h"
#include "tests/support/FakeWireless.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRoot.h"

// The Windows 10 path: the controller starts the fake Wavemast beside the test programs and talks
// to it over the pipe "CorvaneWin10Hotspot".

using corvane::test::StatusRecorder;
using corvane::test::WaitUntil;

namespace {

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

class WavemastPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string root = corvane::test::CaseFolder();
    logPath_ = root + "/wavemast.log";
    replyPath_ = root + "/wavemast.reply";
    ::setenv("CORVANE_FAKE_WAVEMAST_LOG", logPath_.c_str(), 1);
    ::setenv("CORVANE_FAKE_WAVEMAST_REPLY", replyPath_.c_str(), 1);
    const std::string config = root + "/global-config.ini";
    std::ofstream(config) << "[GENERAL]\nWindowsVersion=10.0\n";
    GlobalConfig::SetPathForTesting(config);
    platform::Wireless::SetProviderForTesting(std::make_shared<corvane::test::FakeWireless>());
    Singleton<ApplicationSetting>::Instance()->Init();
  }
  void TearDown() override {
    HotspotController::SetPipeReplyTimeoutForTesting(HotspotController::kPipeReplyTimeoutMs);
    IPCClient::SetMessageTimeoutForTesting(IPCClient::kMessageTimeoutMs);
    platform::Wireless::SetProviderForTesting(nullptr);
    GlobalConfig::SetPathForTesting("");
  }

  void Reply(const std::string& text) { std::ofstream(replyPath_) << text; }

  std::vector<std::string> LogLines(const std::string& prefix) {
    std::vector<std::string> lines;
    std::ifstream file(logPath_);
    std::string line;
    while (std::getline(file, line)) {
      if (line.rfind(prefix, 0) == 0) {
        lines.push_back(line.substr(prefix.size()));
      }
    }
    return lines;
  }

  // The pid of the n-th (1-based) Wavemast started.
  pid_t StartedPid(std::size_t nth) {
    const auto started = LogLines("started ");
    return started.size() >= nth ? static_cast<pid_t>(std::stol(started[nth - 1])) : 0;
  }

  static bool Ended(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

  std::string logPath_;
  std::string replyPath_;
};

TEST_F(WavemastPathTest, TheStyledStartRequestArrivesAndCodeZeroOpens) {
  Reply("{\n   \"code\" : 0\n}\n");
  HotspotController controller;
  StatusRecorder recorder(controller);
  controller.OpenHotspot(false);
  ASSERT_TRUE(recorder.WaitFor(HotspotController::Opened, std::chrono::seconds(30)));

  const auto started = LogLines("started ");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].substr(started[0].find(' ') + 1), CommonUtils::GetModuleDirectory() + "/Wavemast");
  const auto messages = LogLines("bytes ");
  ASSERT_EQ(messages.size(), 1u);
  const std::string text = FromHex(messages[0].substr(messages[0].find(' ') + 1));
  EXPECT_EQ(std::stoul(messages[0]), text.size() + 8);  // the frame's total length
  EXPECT_NE(text.find("\n   \"act\" : -2"), std::string::npos) << text;
  Json::Value request;
  std::istringstream stream(text);
  std::string errors;
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), stream, &request, &errors));
  EXPECT_EQ(request.getMemberNames(), (std::vector<std::string>{"act", "password", "share", "ssid"}));
  EXPECT_EQ(request["ssid"].asString(), controller.GetSsid());
  EXPECT_EQ(request["password"].asString(), Singleton<ApplicationSetting>::Instance()->GetHotspotPassword());
  EXPECT_FALSE(Ended(StartedPid(1)));

  controller.CloseHotspot();
  ASSERT_TRUE(recorder.WaitFor(HotspotController::Closed));
  // The integer message 0 in a 12-byte frame ends Wavemast.
  ASSERT_TRUE(WaitUntil([&] { return !LogLines("int ").empty(); }));
  EXPECT_EQ(LogLines("int "), std::vector<std::string>{"12 0"});
}

struct FailureCase {
  const char* name;
  std::string reply;
  int replyWaitMs;  // a wait that runs out is shortened: its end is under test, not its length
};

void PrintTo(const FailureCase& value, std::ostream* out) { *out << value.name; }

class WavemastFailureTest : public WavemastPathTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WavemastFailureTest, AFailedStartEndsWavemast) {
  Reply(GetParam().reply);
  HotspotController::SetPipeReplyTimeoutForTesting(GetParam().replyWaitMs);
  HotspotController controller;
  StatusRecorder recorder(controller);
  controller.OpenHotspot(false);
  ASSERT_TRUE(recorder.WaitFor(HotspotController::StartFailed, std::chrono::seconds(40)));
  EXPECT_EQ(controller.GetHotspotState(), HotspotController::Closed);
  EXPECT_TRUE(Ended(StartedPid(1)));
}

INSTANTIATE_TEST_SUITE_P(Replies, WavemastFailureTest,
                         ::testing::Values(FailureCase{"CodeMinusOne", "{\"code\": -1}",
                                                       HotspotController::kPipeReplyTimeoutMs},
                                           FailureCase{"NoAnswer", "none", 3000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WavemastPathTest, ANewStartWhileTheLastReaderStillWaitsIsSafe) {
  corvane::test::LogCapture log;
  Reply("hold");  // no answer, and the connection outlives the ended program
  // Short waits, the reader's longer than the controller's: it still waits through the next start.
  HotspotController::SetPipeReplyTimeoutForTesting(3000);
  IPCClient::SetMessageTimeoutForTesting(6000);
  HotspotController controller;
  StatusRecorder recorder(controller);
  controller.OpenHotspot(false);
  ASSERT_TRUE(recorder.WaitFor(HotspotController::StartFailed, std::chrono::seconds(40)));
  EXPECT_TRUE(Ended(StartedPid(1)));

  HotspotController::SetPipeReplyTimeoutForTesting(HotspotController::kPipeReplyTimeoutMs);
  Reply("{\"code\": 0}");
  controller.OpenHotspot(false);
  ASSERT_TRUE(recorder.WaitFor(HotspotController::Opened, std::chrono::seconds(30)));
  // The first reader gives up on its own; its client must still exist then.
  EXPECT_TRUE(WaitUntil([&] { return log.Contains("ipc read message failed"); }, std::chrono::seconds(40)));
  controller.CloseHotspot();
  ASSERT_TRUE(recorder.WaitFor(HotspotController::Closed));
}

TEST_F(WavemastPathTest, AWavemastEndsWithTheThreadThatStartedIt) {
  // As when a test that started it is killed: nothing ends it but the end of its starter.
  const std::string program = CommonUtils::GetModuleDirectory() + "/Wavemast";
  pid_t pid = 0;
  std::thread([&] {
    if (platform::Process::Start(program, {program}, pid)) {
      WaitUntil([&] { return StartedPid(1) == pid; });
    }
  }).join();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(StartedPid(1), pid);
  int exitCode = 0;
  ASSERT_EQ(platform::Process::Wait(pid, 20000, exitCode), platform::Process::WaitResult::kExited);
  EXPECT_EQ(exitCode, 128 + SIGKILL);
}

TEST_F(WavemastPathTest, AWavemastThisProgramDidNotStartIsLeftAlone) {
  Reply("{\"code\": -1}");
  const std::string program = CommonUtils::GetModuleDirectory() + "/Wavemast";
  pid_t outside = 0;
  ASSERT_TRUE(platform::Process::Start(program, {program}, outside));
  ASSERT_TRUE(WaitUntil([&] { return StartedPid(1) == outside; }));

  HotspotController controller;
  StatusRecorder recorder(controller);
  controller.OpenHotspot(false);
  ASSERT_TRUE(recorder.WaitFor(HotspotController::StartFailed, std::chrono::seconds(30)));
  EXPECT_TRUE(Ended(StartedPid(2)));
  EXPECT_EQ(::kill(outside, 0), 0);
  ::kill(outside, SIGKILL);
  int exitCode = 0;
  platform::Process::Wait(outside, 10000, exitCode);
}

}  // namespace
