#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/net/Adapters.h"
#include "platform/net/CommandOutput.h"
#include "platform/net/NetworkManagerWireless.h"
#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

std::string WriteScript(const std::string& name, const std::string& body) {
  const std::string path = corvane::test::TestRoot() + "/" + name;
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

}  // namespace

TEST(NetworkManagerWirelessTest, ParsesTerseEscapedNetworkLines) {
  const auto networks = platform::NetworkManagerWireless::ParseNetworkList(
      "*:Classroom\n"
      ":Lab\\:2\n"
      ":\n"                                              // a hidden network
      ":back\\\\slash\n"
      ":" + std::string(40, 'x') + "\n"
      "no separator\n");
  ASSERT_EQ(networks.size(), 5u);
  EXPECT_EQ(networks[0].ssid, "Classroom");
  EXPECT_TRUE(networks[0].connected);
  EXPECT_EQ(networks[1].ssid, "Lab:2");
  EXPECT_FALSE(networks[1].connected);
  EXPECT_EQ(networks[2].ssid, "");
  EXPECT_EQ(networks[3].ssid, "back\\slash");
  EXPECT_EQ(networks[4].ssid.size(), 32u);
}

TEST(NetworkManagerWirelessTest, AsksNmcliForTheInterfacesLastScan) {
  const std::string args = corvane::test::TestRoot() + "/args";
  const std::string nmcli = WriteScript("nmcli", "echo \"$@\" > " + args + "\nprintf '*:Home\\n:Cafe\\n'");
  platform::NetworkManagerWireless provider(nmcli);
  std::vector<platform::WirelessNetwork> networks;
  ASSERT_EQ(provider.GetAvailableNetworkList("wlan0", networks), 0);
  ASSERT_EQ(networks.size(), 2u);
  EXPECT_EQ(networks[0].ssid, "Home");
  EXPECT_TRUE(networks[0].connected);
  std::ifstream in(args);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "-t -e yes -f IN-USE,SSID device wifi list ifname wlan0 --rescan no");
}

TEST(NetworkManagerWirelessTest, ReportsFailuresAsErrorCodes) {
  std::vector<platform::WirelessNetwork> networks{{"stale", true}};
  platform::NetworkManagerWireless missing(corvane::test::TestRoot() + "/no-nmcli");
  EXPECT_EQ(missing.GetAvailableNetworkList("wlan0", networks), ENOENT);
  EXPECT_TRUE(networks.empty());

  platform::NetworkManagerWireless failing(WriteScript("nmcli-fails", "echo '*:Half'; exit 10"));
  EXPECT_EQ(failing.GetAvailableNetworkList("wlan0", networks), 10);
  EXPECT_TRUE(networks.empty());
}

TEST(NetworkManagerWirelessTest, LaterCallsGetTheLastListAndRefreshItInTheBackground) {
  const std::string root = corvane::test::TestRoot();
  const std::string scan = root + "/scan";
  const std::string runs = root + "/runs";
  std::ofstream(scan) << "*:Before\n";
  const std::string nmcli = WriteScript("nmcli", "echo run >> " + runs + "\ncat " + scan);
  const auto Runs = [&] {
    std::ifstream in(runs);
    int count = 0;
    for (std::string line; std::getline(in, line);) {
      ++count;
    }
    return count;
  };
  std::vector<platform::WirelessNetwork> networks;

  platform::NetworkManagerWireless patient(nmcli, std::chrono::hours(1));
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(patient.GetAvailableNetworkList("wlan0", networks), 0);
  }
  EXPECT_EQ(Runs(), 1);

  platform::NetworkManagerWireless eager(nmcli, std::chrono::milliseconds(0));
  ASSERT_EQ(eager.GetAvailableNetworkList("wlan0", networks), 0);
  ASSERT_EQ(networks.size(), 1u);
  EXPECT_EQ(networks[0].ssid, "Before");
  std::ofstream(scan, std::ios::trunc) << "*:After\n";
  ASSERT_EQ(eager.GetAvailableNetworkList("wlan0", networks), 0);
  EXPECT_EQ(networks[0].ssid, "Before");  // answered at once from the last list
  bool refreshed = false;
  for (int i = 0; i < 300 && !refreshed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(eager.GetAvailableNetworkList("wlan0", networks), 0);
    refreshed = networks.size() == 1 && networks[0].ssid == "After";
  }
  EXPECT_TRUE(refreshed);
}

TEST(NetworkManagerWirelessTest, WirelessInterfacesComeFromSysfs) {
  const std::string root = corvane::test::TestRoot() + "/net";
  fs::create_directories(root + "/eth0");
  fs::create_directories(root + "/wlan0/wireless");
  fs::create_directories(root + "/wlan1/phy80211");
  platform::Adapters::SetSysfsRootForTesting(root);
  platform::NetworkManagerWireless provider(corvane::test::TestRoot() + "/no-nmcli");
  std::vector<std::string> names;
  EXPECT_EQ(provider.EnumInterfaces(names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"wlan0", "wlan1"}));
  platform::Adapters::SetSysfsRootForTesting("");
}

TEST(CommandOutputTest, BoundsOutputAndTime) {
  std::string output;
  EXPECT_EQ(platform::CommandOutput::Run(WriteScript("big", "yes aaaaaaa | head -c 100000"), {}, 1000,
                                         10000, output),
            0);
  EXPECT_EQ(output.size(), 1000u);

  EXPECT_EQ(platform::CommandOutput::Run(WriteScript("hang", "echo started; exec sleep 60"), {}, 1000, 300, output),
            -1);

  EXPECT_EQ(platform::CommandOutput::Run("relative/program", {}, 1000, 1000, output), -1);
  EXPECT_EQ(platform::CommandOutput::Run(corvane::test::TestRoot() + "/absent", {}, 1000, 1000, output), -1);
}
