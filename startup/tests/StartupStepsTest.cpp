#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings/SettingsPaths.h"
#include "core/slidehost/SlidehostConnectionState.h"
#include "core/utils/CommonUtils.h"
#include "platform/registry/RegistryStore.h"
#include "startup/CorvaneInitHelper.h"
#include "startup/ElevatedService.h"
#include "tests/support/ServiceSocketPeer.h"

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

TEST(ExitNoticeTest, IsTheTwoBytesZeroAndFFInOneDatagramToTheServicesSocket) {
  corvane::test::ServiceSocketPeer service;
  ASSERT_TRUE(service.Bound());
  ElevatedService::SendExitNotice();
  EXPECT_EQ(service.Receive(10000), (std::vector<uint8_t>{0x00, 0xFF}));
}

}  // namespace
