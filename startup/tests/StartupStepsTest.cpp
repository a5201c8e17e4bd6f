#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/settings/SettingsPaths.h"
#include "core/slidehost/SlidehostConnectionState.h"
#include "core/utils/CommonUtils.h"
#include "platform/registry/RegistryStore.h"
#include "startup/CorvaneInitHelper.h"
#include "startup/ElevatedService.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DistributionChannelTest, ComesFromThePackageFileOrIsDevelopment) {
  struct Case {
    const char* name;
    const char* content;  // null: no file
    const char* expected;
  };
  const Case cases[] = {
      {"no file", nullptr, "development"},
      {"tag given", "{\"distribution_tag\": \"school-2024\" /* kept */}", "school-2024"},
      {"empty tag", "{\"distribution_tag\": \"\"}", "development"},
      {"tag not a text", "{\"distribution_tag\": 7}", "development"},
      {"not JSON", "distribution_tag=school", "development"},
      {"not an object", "[\"school\"]", "development"},
  };
  const std::string path = CommonUtils::ResolveModulePath("app-package.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path);
    if (c.content != nullptr) {
      std::ofstream(path) << c.content;
    }
    EXPECT_EQ(CorvaneInitHelper::ReadDistributionChannel(), c.expected);
  }
  fs::remove(path);
}

TEST(InstalledProductsTest, SubKeyNamesMatchExactly) {
  platform::RegistryStore::WriteString(platform::RegistryRoot::LocalMachine, "SOFTWARE\\tavix\\VeskNote5", "v", "1");
  platform::RegistryStore::WriteString(platform::RegistryRoot::LocalMachine, "SOFTWARE\\tavix\\VeskCamera2", "v", "1");
  EXPECT_TRUE(CorvaneInitHelper::IsProductInstalled("VeskNote5"));
  EXPECT_FALSE(CorvaneInitHelper::IsProductInstalled("VeskNote"));
  EXPECT_FALSE(CorvaneInitHelper::IsProductInstalled("VeskCamera"));
}

TEST(SlidehostConnectionStateTest, WritesOnlyAnExistingFileAndKeepsItsOtherLines) {
  const std::string path = SlidehostConfigPath();
  WriteSlidehostConnectionState(true);
  EXPECT_FALSE(fs::exists(path));

  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << "; service settings\n[StartConfig]\nPort=5000\nIsCorvaneConnected=0\n";
  WriteSlidehostConnectionState(true);
  EXPECT_EQ(ReadFile(path), "; service settings\n[StartConfig]\nPort=5000\nIsCorvaneConnected=1\n");
  WriteSlidehostConnectionState(false);
  EXPECT_EQ(ReadFile(path), "; service settings\n[StartConfig]\nPort=5000\nIsCorvaneConnected=0\n");
}

TEST(ExitNoticeTest, IsTheTwoBytesZeroAndFFInOneDatagram) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);

  ElevatedService::SendExitNotice(ntohs(address.sin_port));
  pollfd entry{fd, POLLIN, 0};
  ASSERT_EQ(::poll(&entry, 1, 10000), 1);
  unsigned char datagram[16];
  ASSERT_EQ(::recv(fd, datagram, sizeof datagram, 0), 2);
  EXPECT_EQ(datagram[0], 0x00);
  EXPECT_EQ(datagram[1], 0xFF);
  ::close(fd);
}

}  // namespace
