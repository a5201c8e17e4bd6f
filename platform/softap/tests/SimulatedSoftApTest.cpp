#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/softap/SoftApLibrary.h"
#include "tests/support/TestRoot.h"

namespace {

std::atomic<int> g_simulatedStops{0};
std::atomic<bool> g_simulatedStopOnOtherThread{false};
std::thread::id g_simulatedTestThread;

void CountSimulatedStop() {
  g_simulatedStopOnOtherThread = std::this_thread::get_id() != g_simulatedTestThread;
  ++g_simulatedStops;
}

class SimulatedSoftApTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = corvane::test::CaseFolder() + "/softap";
    std::filesystem::create_directories(folder_);
    platform::SoftApSettings settings;
    settings.backend = platform::SoftApSettings::Backend::kSimulation;
    settings.simulationFolder = folder_;
    platform::SoftApLibrary::Configure(settings);
    g_simulatedTestThread = std::this_thread::get_id();
  }
  void TearDown() override { CS_AP_UnInit(); }

  void Script(const std::string& results) { std::ofstream(folder_ + "/results") << results; }
  std::string Calls() {
    std::ifstream file(folder_ + "/calls");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Bounded wait for the library's thread to report.
  bool WaitForStops(int count) {
    for (int i = 0; i < 200 && g_simulatedStops < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return g_simulatedStops >= count;
  }

  std::string folder_;
};

TEST_F(SimulatedSoftApTest, EveryCallIsRecordedInOrderWithThePasswordOnlyAsItsLength) {
  CS_AP_EnableDHCPServer();
  CS_AP_DisableICS();
  CS_AP_Init("/var/log/x");
  CS_AP_RegisterSoftAPCallBack(&CountSimulatedStop);
  CS_AP_EnableICS();
  EXPECT_EQ(CS_AP_Run("Room 12", "secret-pass"), 0);
  EXPECT_EQ(CS_AP_Stop(), 0);
  CS_AP_UnInit();
  EXPECT_EQ(Calls(),
            "EnableDHCPServer\nDisableICS\nInit\t/var/log/x\nEnableICS\nRun\tRoom 12\t11\nStop\nUnInit\n");
  EXPECT_EQ(Calls().find("secret-pass"), std::string::npos);
}

TEST_F(SimulatedSoftApTest, ResultsComeFromTheScript) {
  CS_AP_Init("/logs");
  for (const int code : {0, 1, 3, -1}) {
    Script("Stop=7\nRun=" + std::to_string(code) + "\n");
    EXPECT_EQ(CS_AP_Run("room", "12345678"), code);
  }
  EXPECT_EQ(CS_AP_Stop(), 7);
  Script("Run=x\n");
  EXPECT_EQ(CS_AP_Run("room", "12345678"), 0) << "an unreadable script line counts as no line";
}

TEST_F(SimulatedSoftApTest, CredentialsAWpa2AccessPointRefusesNeverReachTheBackend) {
  CS_AP_Init("/logs");
  const struct {
    const char* ssid;
    const char* password;
  } cases[] = {{"", "12345678"}, {"room", "1234567"}, {"room", "bad\npassword"},
               {"a-name-that-is-longer-than-32-bytes", "12345678"}};
  for (const auto& c : cases) {
    EXPECT_EQ(CS_AP_Run(c.ssid, c.password), -1) << c.ssid;
  }
  EXPECT_EQ(Calls().find("Run"), std::string::npos);
}

TEST_F(SimulatedSoftApTest, BeforeInitNothingStartsOrStops) {
  EXPECT_EQ(CS_AP_Run("room", "12345678"), -1);
  EXPECT_EQ(CS_AP_Stop(), -1);
  EXPECT_EQ(Calls(), "");
}

TEST_F(SimulatedSoftApTest, TheTriggerReportsAStopFromTheLibrarysOwnThreadOncePerTrigger) {
  g_simulatedStops = 0;
  CS_AP_RegisterSoftAPCallBack(&CountSimulatedStop);
  CS_AP_Init("/logs");
  std::ofstream(folder_ + "/stop").close();
  ASSERT_TRUE(WaitForStops(1));
  EXPECT_TRUE(g_simulatedStopOnOtherThread);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/stop"));
  std::ofstream(folder_ + "/stop").close();
  ASSERT_TRUE(WaitForStops(2));
  CS_AP_UnInit();
  std::ofstream(folder_ + "/stop").close();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(g_simulatedStops, 2) << "after UnInit no stop is reported";
}

}  // namespace
