// Acts -2 and -4 with the simulated soft access point, the way start-up sets the library up.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/softap/SoftApLibrary.h"
#include "platform/winmsg/WindowMessageEndpoint.h"
#include "service/CommandContext.h"
#include "service/ServiceCommandPacket.h"
#include "service/tests/ReplyContext.h"
#include "service/wifi/WiFiControl.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRoot.h"

namespace {

namespace fs = std::filesystem;

using corvane::test::Reply;
using corvane::test::ReplyContext;

// The main program's main window, counting its 2029 messages.
class MainWindow {
 public:
  MainWindow() {
    opened_ = endpoint_.Open("Qt5QWindowIcon", "Corvane", [this](const platform::WindowMessage& message) {
      std::lock_guard<std::mutex> lock(mutex_);
      count_ += message.message == 2029 ? 1 : 0;
      arrived_.notify_all();
    });
  }
  bool opened() const { return opened_; }
  // The count once it reached `at_least`, or when the bounded wait ran out; a count that must
  // not be reached is waited for a short while only.
  int Count(int at_least, std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_.wait_for(lock, wait, [&] { return count_ >= at_least; });
    return count_;
  }

 private:
  platform::WindowMessageEndpoint endpoint_;
  bool opened_ = false;
  std::mutex mutex_;
  std::condition_variable arrived_;
  int count_ = 0;
};

class HotspotCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = corvane::test::TestRoot() + "/softap";
    fs::create_directories(folder_);
    platform::SoftApSettings settings;
    settings.backend = platform::SoftApSettings::Backend::kSimulation;
    settings.simulationFolder = folder_;
    platform::SoftApLibrary::Configure(settings);
    WiFiControl::InitWiFi("/logs");
    fs::remove(folder_ + "/calls");
  }
  void TearDown() override { WiFiControl::UnInitWiFi(); }

  void Script(const std::string& results) { std::ofstream(folder_ + "/results") << results; }
  std::string Calls() {
    std::ifstream file(folder_ + "/calls");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::string Run(const std::string& json) {
    const std::string datagram = "\x01" + json;
    ReplyContext context;
    ServiceCommandPacket::FromDatagram(reinterpret_cast<const uint8_t*>(datagram.data()), datagram.size())
        ->ProcessJsonPacket(context);
    return context.replies.size() == 1 ? context.replies[0] : "replies: " + std::to_string(context.replies.size());
  }
  // Waits, bounded, until the library's thread took the stop trigger.
  bool Trigger() {
    std::ofstream(folder_ + "/stop").close();
    for (int i = 0; i < 400 && fs::exists(folder_ + "/stop"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !fs::exists(folder_ + "/stop");
  }

  std::string folder_;
};

TEST_F(HotspotCommandTest, AStartSetsSharingThenRunsAndRepliesTheLibrarysCode) {
  const struct {
    const char* json;
    int code;
    const char* calls;
  } cases[] = {
      {R"({"act":-2,"ssid":"room","password":"12345678","share":true,"rport":5000})", 0,
       "EnableICS\nRun\troom\t8\n"},
      {R"({"act":-2,"ssid":"room","password":"12345678","share":false,"rport":5000})", 1,
       "DisableICS\nRun\troom\t8\n"},
      {R"({"act":-2,"ssid":"room","password":"12345678","rport":5000})", 3, "DisableICS\nRun\troom\t8\n"},
      {R"({"act":-2,"ssid":"room","password":"12345678","share":true,"rport":5000})", -1,
       "EnableICS\nRun\troom\t8\n"},
      // What a WPA2 access point cannot take fails in the library without a run.
      {R"({"act":-2,"ssid":"room","password":"1234567","share":true,"rport":5000})", -1, "EnableICS\n"},
      {R"({"act":-2,"ssid":"room","share":true,"rport":5000})", -1, "EnableICS\n"},
      // Members the command cannot be read from: nothing is called at all.
      {R"({"act":-2,"password":"12345678","share":true,"rport":5000})", -1, ""},
      {R"({"act":-2,"ssid":7,"password":"12345678","rport":5000})", -1, ""},
      {R"({"act":-2,"ssid":"room","password":"12345678","share":"yes","rport":5000})", -1, ""},
      {R"({"act":-2,"ssid":"room","password":12345678,"share":true,"rport":5000})", -1, ""},
  };
  for (const auto& c : cases) {
    Script("Run=" + std::to_string(c.code) + "\n");
    fs::remove(folder_ + "/calls");
    EXPECT_EQ(Run(c.json), Reply(c.code)) << c.json;
    EXPECT_EQ(Calls(), c.calls) << c.json;
    EXPECT_EQ(WiFiControl::TakeHotspotStarted(), c.code == 0) << c.json;
  }
}

TEST_F(HotspotCommandTest, OnlyAHotspotACommandStartedIsReportedAndOnlyOnce) {
  MainWindow window;
  ASSERT_TRUE(window.opened());
  Script("Run=1\n");
  Run(R"({"act":-2,"ssid":"room","password":"12345678","rport":5000})");
  ASSERT_TRUE(Trigger());  // a failed start: nothing to report
  Script("Run=0\n");
  Run(R"({"act":-2,"ssid":"room","password":"12345678","rport":5000})");
  ASSERT_TRUE(Trigger());
  EXPECT_EQ(window.Count(1), 1);
  ASSERT_TRUE(Trigger());  // reported already
  EXPECT_EQ(Run(R"({"act":-4,"rport":5000})"), Reply(0));  // a stop with nothing of ours started
  Run(R"({"act":-2,"ssid":"room","password":"12345678","rport":5000})");
  Script("Stop=5\n");
  EXPECT_EQ(Run(R"({"act":-4,"rport":5000})"), Reply(5));  // a failed stop reports nothing
  Script("Stop=0\n");
  EXPECT_EQ(Run(R"({"act":-4,"rport":5000})"), Reply(0));
  EXPECT_EQ(window.Count(2), 2);
  ASSERT_TRUE(Trigger());
  EXPECT_EQ(window.Count(3, std::chrono::seconds(1)), 2);
}

TEST_F(HotspotCommandTest, AStopCommandRacingTheLibrarysReportSendsOneMessage) {
  MainWindow window;
  ASSERT_TRUE(window.opened());
  for (int round = 1; round <= 20; ++round) {
    Run(R"({"act":-2,"ssid":"room","password":"12345678","rport":5000})");
    std::ofstream(folder_ + "/stop").close();
    Run(R"({"act":-4,"rport":5000})");
    ASSERT_TRUE(Trigger());
    EXPECT_EQ(window.Count(round), round);
  }
  EXPECT_EQ(window.Count(21, std::chrono::seconds(1)), 20);
}

TEST_F(HotspotCommandTest, ShutDownStopsAndCleansUpAndTheLogNeverHoldsThePassword) {
  corvane::test::LogCapture log;
  Run(R"({"act":-2,"ssid":"room","password":"p4ss-Word","rport":5000})");
  WiFiControl::UnInitWiFi();
  EXPECT_EQ(Calls(), "DisableICS\nRun\troom\t9\nStop\nUnInit\n");
  EXPECT_FALSE(log.Contains("p4ss-Word"));
}

}  // namespace
