#include <gtest/gtest.h>
#include <json/json.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/utils/GlobalConfig.h"
#include "phone/hotspot/HotspotController.h"
#include "platform/mcu/McuManager.h"
#include "phone/tests/HotspotTestSupport.h"
#include "platform/net/Adapters.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/TestRoot.h"

// The panel path: the PC inside the panel (the fake MCU reports the panel's board), the board's
// hotspot reached over the mapping adapter, and the enabling of the network devices by the
// elevated service (at its socket in the test's runtime folder) when that adapter is missing. The
// controller, the MCU handler and their threads are the program's single instances: each case has a
// process of its own.

namespace fs = std::filesystem;
using corvane::test::FakeMcu;
using corvane::test::FakeService;
using corvane::test::Hex;
using corvane::test::ParseJson;
using corvane::test::StatusRecorder;
using corvane::test::WaitUntil;

namespace {

int argc = 1;
char arg0[] = "panel-test";
char* argv[] = {arg0, nullptr};

constexpr const char* kEthernetId = "pci:v00008086d000015BCsv00001028sd00000A20bc02sc00i00";

class HotspotPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CORVANE_CASE_IN_OWN_PROCESS();
    if (!corvane::test::EnterPrivateNetwork()) {
      GTEST_SKIP() << "needs root and ip(8) for a private network namespace";
    }
    const std::string root = corvane::test::TestRoot();
    const std::string sys = root + "/sys";
    const std::string eth = sys + "/devices/pci0000:00/0000:00:03.0/net/eth0";
    fs::create_directories(eth + "/device");
    fs::create_directories(sys + "/bus/drivers/e1000e");
    std::ofstream(eth + "/address") << "52:54:00:12:34:56\n";
    std::ofstream(eth + "/addr_len") << "6\n";
    std::ofstream(eth + "/device/modalias") << kEthernetId << "\n";
    fs::create_directory_symlink(sys + "/bus/drivers/e1000e", eth + "/device/driver");
    fs::create_directories(sys + "/class/net");
    fs::create_directory_symlink(eth, sys + "/class/net/eth0");
    platform::Adapters::SetSysfsRootForTesting(sys + "/class/net");
    routePath_ = root + "/route";
    WriteRoutes(false);
    platform::Adapters::SetRouteTableForTesting(routePath_);
    const std::string config = root + "/global-config.ini";
    std::ofstream(config) << "[GENERAL]\nWindowsVersion=6.1\n";
    GlobalConfig::SetPathForTesting(config);
    Singleton<ApplicationSetting>::Instance()->Init();
    app_ = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override {
    platform::Adapters::SetSysfsRootForTesting("");
    platform::Adapters::SetRouteTableForTesting("");
    GlobalConfig::SetPathForTesting("");
  }

  // The mapping adapter is eth0 with the board's gateway; without it eth0 has no gateway.
  void WriteRoutes(bool mapping) {
    std::ofstream routes(routePath_ + ".new");
    routes << "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    if (mapping) {
      routes << "eth0\t00000000\t0135A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    }
    routes.close();
    fs::rename(routePath_ + ".new", routePath_);
  }

  // Start-up: the board answers as the panel's and reports its hotspot off.
  void StartInsideThePanel(FakeMcu& mcu, HotspotController& controller) {
    controller.Init();
    ASSERT_TRUE(mcu.WaitReceived("fb340c00"));
    ASSERT_TRUE(mcu.Packet("34", "0d", Hex("NLTQ572_2G_410")));
    ASSERT_TRUE(mcu.WaitReceived("fb340000"));
    ASSERT_TRUE(mcu.Packet("34", "01", "00"));
    ASSERT_TRUE(WaitUntil([&] { return controller.IsMcuHotspotSupported(); }));
    ASSERT_TRUE(controller.IsFType());
  }

  std::string routePath_;
  std::unique_ptr<QCoreApplication> app_;
};

TEST_F(HotspotPanelTest, TheDevicesAreEnabledFirstAndTheBoardOpensOnceTheMappingAdapterIsThere) {
  const std::string release = corvane::test::TestRoot() + "/release-reply";
  FakeService service({"--code", "1", "--wait-for", release});
  ASSERT_TRUE(service.Ready());
  FakeMcu mcu(platform::McuManager::SocketPath());
  ASSERT_TRUE(mcu.Ready());
  HotspotController* controller = Singleton<HotspotController>::Instance();
  StartInsideThePanel(mcu, *controller);
  StatusRecorder recorder(*controller);

  controller->OpenHotspot(false);
  ASSERT_TRUE(service.WaitForCommands(1));
  const Json::Value enable = ParseJson(service.Commands()[0]);
  EXPECT_EQ(enable["act"], -6);
  EXPECT_EQ(enable["hwid"].asString(), std::string(kEthernetId) + ";");
  WriteRoutes(true);
  std::ofstream(release) << "go";

  ASSERT_TRUE(mcu.WaitReceived("fb3404010001"));
  EXPECT_TRUE(controller->IsMcuHotspot());
  ASSERT_TRUE(mcu.Packet("34", "01", "01"));
  ASSERT_TRUE(recorder.WaitFor(HotspotController::Opened));
  EXPECT_EQ(controller->GetHotspotState(), HotspotController::Opened);
  ASSERT_TRUE(mcu.WaitReceived("fb340200"));
  ASSERT_TRUE(mcu.Packet("34", "03", Hex(std::string("Board\0pass1234", 14))));
  EXPECT_TRUE(WaitUntil([&] { return controller->GetSsid() == "Board"; }));
  EXPECT_EQ(controller->GetPassword(), "pass1234");
  EXPECT_EQ(service.Commands().size(), 1u);  // the PC's own hotspot was not tried
}

TEST_F(HotspotPanelTest, WithoutAMappingAdapterAfterEnablingThePcStartsItsOwnHotspot) {
  FakeService service({"--code", "1"});
  ASSERT_TRUE(service.Ready());
  FakeMcu mcu(platform::McuManager::SocketPath());
  ASSERT_TRUE(mcu.Ready());
  HotspotController* controller = Singleton<HotspotController>::Instance();
  StartInsideThePanel(mcu, *controller);
  StatusRecorder recorder(*controller);

  controller->OpenHotspot(false);
  ASSERT_TRUE(recorder.WaitFor(HotspotController::AdapterNotStarted, std::chrono::seconds(20)));
  const std::vector<std::string> commands = service.Commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(ParseJson(commands[0])["act"], -6);
  EXPECT_EQ(ParseJson(commands[1])["act"], -2);
  EXPECT_FALSE(controller->IsMcuHotspot());
  EXPECT_EQ(mcu.CountReceived("fb340401", std::chrono::milliseconds(300)), 0u);
}

TEST_F(HotspotPanelTest, ARefusalOfTheBoardFailsTheStartOnce) {
  FakeService service({"--code", "1"});
  ASSERT_TRUE(service.Ready());
  WriteRoutes(true);
  FakeMcu mcu(platform::McuManager::SocketPath());
  ASSERT_TRUE(mcu.Ready());
  HotspotController* controller = Singleton<HotspotController>::Instance();
  StartInsideThePanel(mcu, *controller);
  StatusRecorder recorder(*controller);

  controller->OpenHotspot(false);
  ASSERT_TRUE(mcu.WaitReceived("fb3404010001"));
  ASSERT_TRUE(mcu.Packet("34", "05", "00"));
  ASSERT_TRUE(recorder.WaitFor(HotspotController::StartFailed));
  ASSERT_TRUE(mcu.Packet("34", "01", "00"));
  ASSERT_TRUE(recorder.WaitFor(HotspotController::Closed));
  EXPECT_EQ(recorder.Count(HotspotController::StartFailed), 1);
  EXPECT_EQ(controller->GetHotspotState(), HotspotController::Closed);
  EXPECT_TRUE(service.Commands().empty());
}

TEST_F(HotspotPanelTest, OpensAndClosesFromTwoThreadsWhileTheBoardReports) {
  FakeService service({"--code", "0"});
  ASSERT_TRUE(service.Ready());
  WriteRoutes(true);
  FakeMcu mcu(platform::McuManager::SocketPath());
  ASSERT_TRUE(mcu.Ready());
  HotspotController* controller = Singleton<HotspotController>::Instance();
  StartInsideThePanel(mcu, *controller);
  StatusRecorder recorder(*controller);

  std::thread other([controller] {
    for (int i = 0; i < 20; ++i) {
      controller->OpenHotspot(i % 2 == 0);
      controller->CloseHotspot();
    }
  });
  for (int i = 0; i < 20; ++i) {
    controller->CloseHotspot();
    controller->OpenHotspot(false);
    ASSERT_TRUE(mcu.Packet("34", "01", i % 2 == 0 ? "01" : "00"));
    QCoreApplication::processEvents();
  }
  other.join();
  // Whatever the order, a final report settles the state and the controller still works.
  ASSERT_TRUE(mcu.Packet("34", "01", "00"));
  EXPECT_TRUE(WaitUntil([&] { return controller->GetHotspotState() == HotspotController::Closed; }));
  controller->OpenHotspot(false);
  ASSERT_TRUE(mcu.Packet("34", "01", "01"));
  EXPECT_TRUE(WaitUntil([&] { return controller->GetHotspotState() == HotspotController::Opened; }));
}

}  // namespace
