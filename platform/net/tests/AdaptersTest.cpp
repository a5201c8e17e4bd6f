#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/net/Adapters.h"
#include "tests/support/TestRoot.h"

namespace {

void AddInterface(const std::string& root, const std::string& name, const std::string& address, const std::string& length) {
  std::filesystem::create_directories(root + "/" + name);
  std::ofstream(root + "/" + name + "/address") << address << "\n";
  std::ofstream(root + "/" + name + "/addr_len") << length << "\n";
}

}  // namespace

TEST(AdaptersTest, ListsInterfacesButLoopbackWithTheirAddresses) {
  const std::string root = corvane::test::TestRoot() + "/net";
  AddInterface(root, "lo", "00:00:00:00:00:00", "6");
  AddInterface(root, "eth0", "52:54:00:ab:cd:ef", "6");
  AddInterface(root, "tun0", "", "0");
  AddInterface(root, "ib0", "80:00:00:48:fe:80:00:00:00:00:00:00:00:00:00:00:00:00:00:00", "20");
  platform::Adapters::SetSysfsRootForTesting(root);

  const auto adapters = platform::Adapters::List();
  ASSERT_EQ(adapters.size(), 3u);
  EXPECT_EQ(adapters[0].name, "eth0");
  EXPECT_EQ(adapters[0].hardwareAddress, (std::vector<uint8_t>{0x52, 0x54, 0x00, 0xab, 0xcd, 0xef}));
  EXPECT_EQ(adapters[1].name, "ib0");
  EXPECT_EQ(adapters[1].hardwareAddress.size(), 20u);
  EXPECT_EQ(adapters[2].name, "tun0");
  EXPECT_TRUE(adapters[2].hardwareAddress.empty());
  EXPECT_EQ(adapters[0].guid.data1, platform::Guid::FromName("eth0").data1);
  platform::Adapters::SetSysfsRootForTesting("");
}
