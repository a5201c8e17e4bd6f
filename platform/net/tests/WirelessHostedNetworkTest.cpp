#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "platform/net/NetworkManagerWireless.h"
#include "tests/support/TestRoot.h"

// Which interface carries the PC's own hotspot: the active Wi-Fi connection in access-point mode,
// as a stand-in nmcli answers.

namespace fs = std::filesystem;

namespace {

struct HostedCase {
  const char* name;
  std::string active;  // nmcli's terse "UUID:TYPE:DEVICE" lines
  std::string modes;   // "uuid mode" pairs the stand-in answers for the mode question
  int error;
  std::string interfaceName;
};

void PrintTo(const HostedCase& value, std::ostream* out) { *out << value.name; }

class HostedNetworkTest : public ::testing::TestWithParam<HostedCase> {};

TEST_P(HostedNetworkTest, TheAccessPointConnectionsDeviceIsTheHostedOne) {
  const std::string root = corvane::test::TestRoot();
  std::ofstream(root + "/active") << GetParam().active;
  std::ofstream(root + "/modes") << GetParam().modes;
  const std::string nmcli = root + "/nmcli";
  std::ofstream(nmcli) << "#!/bin/sh\n"
                       << "if [ \"$1\" = -g ]; then awk -v u=\"$6\" '$1 == u { print $2 }' " << root << "/modes; "
                       << "else cat " << root << "/active; fi\n";
  fs::permissions(nmcli, fs::perms::owner_all);

  platform::NetworkManagerWireless provider(nmcli);
  std::string interfaceName;
  EXPECT_EQ(provider.GetHostedNetworkInterface(interfaceName), GetParam().error);
  EXPECT_EQ(interfaceName, GetParam().interfaceName);
}

INSTANTIATE_TEST_SUITE_P(
    Connections, HostedNetworkTest,
    ::testing::Values(
        HostedCase{"AccessPoint", "u1:802-3-ethernet:eth0\nu2:802-11-wireless:wlan0\n", "u2 ap\n", 0, "wlan0"},
        HostedCase{"SecondWifiIsTheAccessPoint",
                   "u1:802-11-wireless:wlan0\nu2:802-11-wireless:wlan1\n", "u1 infrastructure\nu2 ap\n", 0, "wlan1"},
        HostedCase{"OnlyAClient", "u1:802-11-wireless:wlan0\n", "u1 infrastructure\n", ENOENT, ""},
        HostedCase{"NoConnection", "", "", ENOENT, ""},
        HostedCase{"NoDevice", "u1:802-11-wireless:\n", "u1 ap\n", ENOENT, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostedNetworkWithoutNmcliTest, FailsWithAnError) {
  platform::NetworkManagerWireless provider(corvane::test::TestRoot() + "/no-nmcli");
  std::string interfaceName;
  EXPECT_NE(provider.GetHostedNetworkInterface(interfaceName), 0);
  EXPECT_TRUE(interfaceName.empty());
}

}  // namespace
