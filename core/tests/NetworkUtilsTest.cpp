#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "core/netenv/NetworkUtils.h"
#include "core/utils/CommonUtils.h"
#include "platform/net/Adapters.h"
#include "platform/net/DnsConfig.h"
#include "platform/net/Wireless.h"
#include "tests/support/FakeWireless.h"
#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

class NetworkUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    provider_ = std::make_shared<corvane::test::FakeWireless>();
    platform::Wireless::SetProviderForTesting(provider_);
    NetworkUtils::SetCommandRunnerForTesting([this](const std::string& program, const std::vector<std::string>& args) {
      std::string line = program;
      for (const std::string& arg : args) {
        line += " " + arg;
      }
      started_.push_back(line);
      return missing_.count(program) == 0;
    });
  }
  void TearDown() override {
    platform::Wireless::SetProviderForTesting(nullptr);
    NetworkUtils::SetCommandRunnerForTesting(nullptr);
    platform::Adapters::SetSysfsRootForTesting("");
    platform::Adapters::SetRouteTableForTesting("");
    platform::DnsConfig::SetPathForTesting("");
  }

  // Adapters in a sysfs look-alike: a PCI Ethernet card with a gateway, a USB Bluetooth network
  // device and a virtual one with the hotspot mapping gateway.
  void UseFakeAdapters() {
    const std::string sys = corvane::test::TestRoot() + "/sys";
    fs::remove_all(sys);  // made anew: the cases of one process share the test root
    const std::string eth = sys + "/devices/pci0000:00/0000:00:03.0/net/eth0";
    const std::string bt = sys + "/devices/pci0000:00/usb1/1-3/net/bt0";
    const std::string veth = sys + "/devices/virtual/net/veth0";
    AddDevice(sys, eth, kEthernetId, "e1000e");
    AddDevice(sys, bt, kBluetoothId, "bluetooth_pan");
    fs::create_directories(veth);
    fs::create_directories(sys + "/class/net");
    fs::create_directory_symlink(eth, sys + "/class/net/eth0");
    fs::create_directory_symlink(bt, sys + "/class/net/bt0");
    fs::create_directory_symlink(veth, sys + "/class/net/veth0");
    platform::Adapters::SetSysfsRootForTesting(sys + "/class/net");
    const std::string route = corvane::test::TestRoot() + "/route";
    std::ofstream(route) << "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
                         << "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                         << "veth0\t00000000\t0135A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    platform::Adapters::SetRouteTableForTesting(route);
  }

  static void AddDevice(const std::string& sys, const std::string& node, const std::string& id,
                        const std::string& driver) {
    fs::create_directories(node + "/device");
    fs::create_directories(sys + "/bus/drivers/" + driver);
    std::ofstream(node + "/device/modalias") << id << "\n";
    fs::create_directory_symlink(sys + "/bus/drivers/" + driver, node + "/device/driver");
  }

  static constexpr const char* kBluetoothId = "usb:v0A12p0001d8891dcE0dsc01dp01icE0isc01ip01in00";
  static constexpr const char* kEthernetId = "pci:v00008086d000015BCsv00001028sd00000A20bc02sc00i00";
  std::shared_ptr<corvane::test::FakeWireless> provider_;
  std::vector<std::string> started_;
  // Programs the runner cannot start, as on a desktop without them.
  std::set<std::string> missing_;
};

TEST_F(NetworkUtilsTest, WirelessQueriesFollowTheFirstInterface) {
  struct Case {
    const char* name;
    int enumError;
    int listError;
    std::vector<std::string> interfaces;
    std::map<std::string, std::vector<platform::WirelessNetwork>> networks;
    bool hasAdapters;
    bool hasAvailable;
    std::wstring connected;
  } cases[] = {
      {"no wireless adapter", 0, 0, {}, {}, false, false, L""},
      {"adapter, nothing in range", 0, 0, {"wlan0"}, {}, true, false, L""},
      {"networks seen, none joined", 0, 0, {"wlan0"}, {{"wlan0", {{"Lab", false}, {"Cafe", false}}}}, true, true, L""},
      {"joined network", 0, 0, {"wlan0"}, {{"wlan0", {{"Lab", false}, {"Classroom", true}}}}, true, true, L"Classroom"},
      {"name is UTF-8", 0, 0, {"wlan0"}, {{"wlan0", {{"教室", true}}}}, true, true, L"教室"},
      {"only the first interface counts", 0, 0, {"wlan0", "wlan1"}, {{"wlan1", {{"Other", true}}}}, true, false, L""},
      {"interfaces cannot be listed", ENOENT, 0, {"wlan0"}, {{"wlan0", {{"Lab", true}}}}, false, false, L""},
      {"networks cannot be listed", 0, EIO, {"wlan0"}, {{"wlan0", {{"Lab", true}}}}, true, false, L""},
  };
  for (const Case& c : cases) {
    provider_->enumError = c.enumError;
    provider_->listError = c.listError;
    provider_->interfaces = c.interfaces;
    provider_->networks = c.networks;
    EXPECT_EQ(NetworkUtils::HasWirelessAdapters(), c.hasAdapters) << c.name;
    EXPECT_EQ(NetworkUtils::HasAvailableWirelessNetwork(), c.hasAvailable) << c.name;
    EXPECT_EQ(NetworkUtils::GetConnectedWirelessNetwork(), c.connected) << c.name;
  }
}

TEST_F(NetworkUtilsTest, SettingsOpenWithoutWaitingForTheProgram) {
  EXPECT_TRUE(NetworkUtils::OpenWirelessSettings());
  provider_->interfaces = {"wlan0"};
  EXPECT_TRUE(NetworkUtils::OpenWirelessSettings());
  EXPECT_TRUE(NetworkUtils::OpenNetworkAndSharingCenter());
  EXPECT_EQ(started_, (std::vector<std::string>{"/usr/bin/nm-connection-editor",
                                                "/usr/bin/gnome-control-center wifi",
                                                "/usr/bin/gnome-control-center network"}));
}

// A desktop without GNOME's settings gets NetworkManager's connection editor; one without either
// hears that nothing opened, so that the teacher can be told.
TEST_F(NetworkUtilsTest, SettingsFallBackToTheConnectionEditorAndReportWhenNothingStarts) {
  const std::string editor = "/usr/bin/nm-connection-editor";
  const std::string gnome = "/usr/bin/gnome-control-center";
  struct Case {
    const char* name;
    std::set<std::string> missing;
    bool wireless;
    bool opened;
    std::vector<std::string> tried;
  } cases[] = {
      {"Wi-Fi without GNOME", {gnome}, true, true, {gnome + " wifi", editor}},
      {"Wi-Fi with neither", {gnome, editor}, true, false, {gnome + " wifi", editor}},
      {"no Wi-Fi without the editor", {editor}, false, false, {editor}},
  };
  for (const Case& c : cases) {
    missing_ = c.missing;
    provider_->interfaces = c.wireless ? std::vector<std::string>{"wlan0"} : std::vector<std::string>{};
    started_.clear();
    EXPECT_EQ(NetworkUtils::OpenWirelessSettings(), c.opened) << c.name;
    EXPECT_EQ(started_, c.tried) << c.name;
    started_.clear();
    // The network centre is GNOME's, else the editor: it opens while either is there.
    EXPECT_EQ(NetworkUtils::OpenNetworkAndSharingCenter(), c.missing.size() < 2) << c.name;
  }
}

TEST_F(NetworkUtilsTest, PhysicalAdapterIsFoundByItsGateway) {
  UseFakeAdapters();
  struct Case {
    const char* gateway;
    bool expected;
  } cases[] = {{"192.168.2.1", true}, {"192.168.53.1", false}, {"10.0.0.1", false}, {"", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(NetworkUtils::IsPhysicalAdapterWithGateway(c.gateway), c.expected) << c.gateway;
  }
}

TEST_F(NetworkUtilsTest, HardwareIdsOfPhysicalNetworkDevices) {
  UseFakeAdapters();
  std::set<std::string> ids;
  ASSERT_TRUE(GetClassHardwareIds(ids, NetworkAdapterClassGuid()));
  EXPECT_EQ(ids, (std::set<std::string>{kEthernetId, kBluetoothId}));
  std::set<std::string> other;
  EXPECT_FALSE(GetClassHardwareIds(other, platform::Guid::FromName("display")));

  struct Case {
    std::wstring id;
    bool physical;
  } cases[] = {
      {L"pci:v00008086d000015BCsv00001028sd00000A20bc02sc00i00", true},
      {L"PCI:V00008086D000015BCSV00001028SD00000A20BC02SC00I00", true},
      {L"pci:v000010ECd00008168sv00001028sd00000A20bc02sc00i00", false},
      {L"usb:v0A12p0001d8891dcE0dsc01dp01icE0isc01ip01in00", false},  // a Bluetooth network device
      {L"pci:v00008086d000015BC", false},  // only part of an id
      {L"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NetworkUtils::IsPhysicalNetworkDevice(c.id), c.physical) << CommonUtils::WideToUtf8(c.id);
  }
}

TEST_F(NetworkUtilsTest, DeviceDescriptionIsTheDriverOfTheFirstMatchingDevice) {
  UseFakeAdapters();
  const platform::Guid& network = NetworkAdapterClassGuid();
  const platform::Guid display = platform::Guid::FromName("display");
  struct Case {
    const char* name;
    std::wstring id;
    const platform::Guid* classGuid;
    bool found;
    std::wstring description;
  } cases[] = {
      {"whole id", L"pci:v00008086d000015BCsv00001028sd00000A20bc02sc00i00", &network, true, L"e1000e"},
      {"part of an id, other case", L"V00008086D000015BC", nullptr, true, L"e1000e"},
      {"nine characters", L"usb:v0A12", nullptr, true, L"bluetooth_pan"},
      {"eight characters", L"usb:v0A1", nullptr, false, L""},
      {"too long", std::wstring(260, L'a'), nullptr, false, L""},
      {"no such device", L"pci:v000010ECd00008168", nullptr, false, L""},
      {"other device class", L"pci:v00008086d000015BC", &display, false, L""},
  };
  for (const Case& c : cases) {
    std::wstring description;
    EXPECT_EQ(GetDeviceDescription(c.id, description, c.classGuid), c.found) << c.name;
    EXPECT_EQ(description, c.description) << c.name;
  }
}

TEST_F(NetworkUtilsTest, DnsSuffixComesFromTheResolverConfiguration) {
  const std::string path = corvane::test::TestRoot() + "/resolv.conf";
  platform::DnsConfig::SetPathForTesting(path);
  EXPECT_EQ(NetworkUtils::GetAdapterDnsSuffix(), L"");
  std::ofstream(path) << "nameserver 10.0.0.1\nsearch école.example\n";
  EXPECT_EQ(NetworkUtils::GetAdapterDnsSuffix(), L"école.example");
}

}  // namespace
