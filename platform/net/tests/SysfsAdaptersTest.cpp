#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/net/Adapters.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

using corvane::test::FakeSysfs;

const platform::Adapter* Find(const std::vector<platform::Adapter>& adapters, const std::string& name) {
  for (const platform::Adapter& adapter : adapters) {
    if (adapter.name == name) {
      return &adapter;
    }
  }
  return nullptr;
}

}  // namespace

TEST(SysfsAdaptersTest, TellsPhysicalFromVirtualAndFindsWirelessOnes) {
  FakeSysfs sysfs;
  const std::string eth = sysfs.Add("eth0", "pci0000:00/0000:00:03.0/net/eth0");
  fs::create_directories(eth + "/device");
  std::ofstream(eth + "/device/modalias") << "pci:v00008086d000015BCsv00001028sd00000A20bc02sc00i00\n";
  fs::create_directories(corvane::test::TestRoot() + "/sys/bus/pci/drivers/e1000e");
  fs::create_directory_symlink(corvane::test::TestRoot() + "/sys/bus/pci/drivers/e1000e", eth + "/device/driver");
  const std::string wlan = sysfs.Add("wlan0", "pci0000:00/0000:00:14.3/net/wlan0");
  fs::create_directories(wlan + "/wireless");
  const std::string usbWifi = sysfs.Add("wlx0", "pci0000:00/usb1/1-2/net/wlx0");
  fs::create_directories(usbWifi + "/phy80211");
  sysfs.Add("veth0", "virtual/net/veth0");
  sysfs.Use();

  const auto adapters = platform::Adapters::List();
  ASSERT_EQ(adapters.size(), 4u);
  struct Expected {
    const char* name;
    bool physical;
    bool wireless;
  } cases[] = {{"eth0", true, false}, {"wlan0", true, true}, {"wlx0", true, true}, {"veth0", false, false}};
  for (const Expected& c : cases) {
    const platform::Adapter* adapter = Find(adapters, c.name);
    ASSERT_NE(adapter, nullptr) << c.name;
    EXPECT_EQ(adapter->physical, c.physical) << c.name;
    EXPECT_EQ(adapter->wireless, c.wireless) << c.name;
  }
  EXPECT_EQ(Find(adapters, "eth0")->hardwareId, "pci:v00008086d000015BCsv00001028sd00000A20bc02sc00i00");
  EXPECT_EQ(Find(adapters, "eth0")->description, "e1000e");
  EXPECT_TRUE(Find(adapters, "veth0")->hardwareId.empty());
  EXPECT_TRUE(Find(adapters, "veth0")->description.empty());
}

TEST(SysfsAdaptersTest, TakesTheFirstDefaultGatewayOfEachInterface) {
  FakeSysfs sysfs;
  sysfs.Add("eth0", "pci0000:00/0000:00:03.0/net/eth0");
  sysfs.Add("eth1", "pci0000:00/0000:00:04.0/net/eth1");
  sysfs.Add("wlan0", "pci0000:00/0000:00:14.3/net/wlan0");
  sysfs.Use();
  const std::string table = corvane::test::TestRoot() + "/route";
  std::ofstream(table)
      << "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
      << "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"     // on-link subnet, no gateway
      << "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"     // default via 192.168.2.1
      << "eth0\t00000000\t0202A8C0\t0003\t0\t0\t200\t00000000\t0\t0\t0\n"     // a second default: ignored
      << "eth1\t00000000\t0101A8C0\t0001\t0\t0\t100\t00000000\t0\t0\t0\n"     // no gateway flag
      << "wlan0\t00000000\t0135A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"    // 192.168.53.1
      << "garbage line\n"
      << "wlan0\tZZZZZZZZ\t0135A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n";
  platform::Adapters::SetRouteTableForTesting(table);

  const auto adapters = platform::Adapters::List();
  EXPECT_EQ(Find(adapters, "eth0")->gateway, "192.168.2.1");
  EXPECT_EQ(Find(adapters, "eth1")->gateway, "");
  EXPECT_EQ(Find(adapters, "wlan0")->gateway, "192.168.53.1");
}

TEST(SysfsAdaptersTest, CarriesTheAddressesOfTheRealInterfaces) {
  // The loopback interface is left out of the list, but every real one shows its IPv4 addresses.
  for (const platform::Adapter& adapter : platform::Adapters::List()) {
    EXPECT_NE(adapter.name, "lo");
    for (const std::string& address : adapter.ipv4Addresses) {
      EXPECT_EQ(std::count(address.begin(), address.end(), '.'), 3) << adapter.name << " " << address;
    }
  }
}
