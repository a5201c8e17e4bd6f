#include "update/service/apps/AppConfigFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/ini/IniFile.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/common/ServiceFiles.h"
#include "update/service/tests/ServiceTestData.h"

namespace fs = std::filesystem;

using corvane::test::kTestAppKey;

namespace {

constexpr char kLowerKey1[] = "1111111111111111111111111111111111111111";
constexpr char kLowerKey2[] = "2222222222222222222222222222222222222222";
constexpr char kLowerKey3[] = "3333333333333333333333333333333333333333";

std::string ConfigFile() { return UpdateFolders::ConfigDirectory() + "/" + kTestAppKey + ".ini"; }

void WriteConfig(const std::string& text) {
  ASSERT_TRUE(ServiceFiles::CreateDirectoryIfMissing(UpdateFolders::ConfigDirectory()));
  std::ofstream(ConfigFile()) << text;
}

std::string Value(const std::string& section, const std::string& key) {
  std::string value;
  platform::IniFile::ReadString(ConfigFile(), section, key, value);
  return value;
}

TEST(AppConfigFileTest, ConfigFilePathOfAKeyLiesInTheConfigurationFolder) {
  EXPECT_EQ(AppConfigFile::ConfigFilePath(kTestAppKey), ConfigFile());
  EXPECT_EQ(AppConfigFile::ConfigFilePath(ConfigFile()), ConfigFile());
  EXPECT_EQ(AppConfigFile::AppDownloadFolder(kTestAppKey), UpdateFolders::DownloadDirectory() + "/" + kTestAppKey);
}

// Keys from outside name files only when they are keys.
TEST(AppConfigFileTest, ThingsThatAreNoKeysNameNoFile) {
  const std::string refused[] = {"../x", "a/b", std::string(41, 'a'), "3C6E0B8A9042F1A7D5E2C8B4F6A1D9E07B3C5F28",
                                 "", "/etc/passwd", UpdateFolders::ConfigDirectory() + "/../x.ini",
                                 UpdateFolders::ConfigDirectory() + "/sub/x.ini", "课件助手"};
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    EXPECT_EQ(AppConfigFile::ConfigFilePath(name), "");
    EXPECT_EQ(AppConfigFile::AppDownloadFolder(name), "");
    EXPECT_FALSE(AppConfigFile::SetOwnerIniValue(name, "Version", "1.0"));
  }
  EXPECT_FALSE(fs::exists(UpdateFolders::ConfigDirectory() + "/../x.ini"));
  EXPECT_FALSE(fs::exists(UpdateFolders::ConfigDirectory() + "/sub"));
  // The next valid call works.
  EXPECT_TRUE(AppConfigFile::SetOwnerIniValue(kTestAppKey, "Version", "1.0"));
  EXPECT_EQ(AppConfigFile::GetOwnerVersion(kTestAppKey), "1.0");
}

TEST(AppConfigFileTest, WritingOwnerVersionKeepsUpperAndLower) {
  WriteConfig(std::string("[Owner]\nAppKey=") + kTestAppKey + "\nVersion=1.0\nAppName=课件助手\n[Upper]\nServerIp=10.0.0.1\n"
              "UpdateType=CIRROVA\n[Lower]\nAppKeys=" + kLowerKey1 + "\n[" + kLowerKey1 + "]\nVersion=2.0\n");
  ASSERT_TRUE(AppConfigFile::SetOwnerIniValue(kTestAppKey, "Version", "1.1"));
  EXPECT_EQ(AppConfigFile::GetOwnerVersion(kTestAppKey), "1.1");
  EXPECT_EQ(AppConfigFile::GetOwnerAppKey(kTestAppKey), kTestAppKey);
  EXPECT_EQ(AppConfigFile::GetOwnerAppName(kTestAppKey), "课件助手");
  EXPECT_EQ(AppConfigFile::GetUpperServerIp(kTestAppKey), "10.0.0.1");
  EXPECT_EQ(AppConfigFile::GetUpperUpdateType(kTestAppKey), "CIRROVA");
  EXPECT_EQ(AppConfigFile::LowerAppKeys(kTestAppKey), std::vector<std::string>{kLowerKey1});
  EXPECT_EQ(AppConfigFile::GetLowerVersion(kTestAppKey, kLowerKey1), "2.0");
  EXPECT_EQ(platform::IniFile::ReadSectionNames(ConfigFile()),
            (std::vector<std::string>{"Owner", "Upper", "Lower", kLowerKey1}));
}

TEST(AppConfigFileTest, MissingFileGetsJustThatKey) {
  ASSERT_FALSE(fs::exists(ConfigFile()));
  std::string value = "stale";
  EXPECT_FALSE(AppConfigFile::GetIniValue(ConfigFile(), "Owner", "Version", value));
  EXPECT_EQ(value, "");
  ASSERT_TRUE(AppConfigFile::SetOwnerIniValue(ConfigFile(), "VersionBak", "3.1.0.0"));
  EXPECT_EQ(platform::IniFile::ReadSectionNames(ConfigFile()), std::vector<std::string>{"Owner"});
  EXPECT_EQ(platform::IniFile::ReadKeys(ConfigFile(), "Owner"), std::vector<std::string>{"VersionBak"});
  EXPECT_EQ(AppConfigFile::GetOwnerVersionBak(kTestAppKey), "3.1.0.0");
  EXPECT_EQ(fs::status(UpdateFolders::ConfigDirectory()).permissions() & fs::perms::all,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                fs::perms::others_exec);
  // A file with the section but not the key reads as empty, with success.
  EXPECT_TRUE(AppConfigFile::GetIniValue(ConfigFile(), "Owner", "MD5", value));
  EXPECT_EQ(value, "");
}

struct LowerKeysCase {
  const char* name;
  std::string value;
  std::vector<std::string> keys;
};

TEST(AppConfigFileTest, LowerAppKeysAreSplitTrimmedAndChecked) {
  const std::string k1 = kLowerKey1, k2 = kLowerKey2, k3 = kLowerKey3;
  const LowerKeysCase cases[] = {
      {"spaces around keys", k1 + " , " + k2 + "," + k3, {k1, k2, k3}},
      {"empty", "", {}},
      {"no keys among them", "../x,a/b," + std::string(41, '1') + "," + std::string(40, 'A') + "," + k2, {k2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteConfig("[Lower]\nAppKeys=" + c.value + "\n");
    EXPECT_EQ(AppConfigFile::LowerAppKeys(kTestAppKey), c.keys);
    EXPECT_EQ(AppConfigFile::IsLowerApp(kTestAppKey, k2), !c.keys.empty());
  }
}

struct PlatformCase {
  const char* platform;
  const char* extension;
  const char* name;
};

TEST(AppConfigFileTest, OnlyExactLinuxSelectsDebianPackages) {
  const PlatformCase cases[] = {
      {"Linux", ".deb", "Linux"}, {"linux", ".exe", "Windows"}, {"", ".exe", "Windows"}, {"Windows", ".exe", "Windows"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.platform);
    WriteConfig(std::string("[Owner]\nPlatform=") + c.platform + "\n[Lower]\nPlatform=" + c.platform + "\n[" +
                kLowerKey1 + "]\nPlatform=" + c.platform + "\n");
    EXPECT_EQ(AppConfigFile::PackageExtension(kTestAppKey), c.extension);
    EXPECT_EQ(AppConfigFile::PackageExtension(kTestAppKey, kLowerKey1), c.extension);
    EXPECT_EQ(AppConfigFile::PackageExtensionOf(c.platform), c.extension);
    EXPECT_EQ(AppConfigFile::PlatformName(kTestAppKey, false), c.name);
    EXPECT_EQ(AppConfigFile::PlatformName(kTestAppKey, true), c.name);
  }
}

TEST(AppConfigFileTest, FlagsAndPortRead) {
  WriteConfig("[Owner]\nUpdateType=Immediately\nIsDeltaUpdate=TRUE\n[Upper]\nServerPort=39171\n");
  EXPECT_TRUE(AppConfigFile::IsUpdateImmediately(kTestAppKey));
  EXPECT_TRUE(AppConfigFile::IsDeltaUpdate(kTestAppKey));
  int port = -1;
  EXPECT_TRUE(AppConfigFile::GetIniLong(ConfigFile(), port));
  EXPECT_EQ(port, 39171);
  WriteConfig("[Owner]\nUpdateType=immediately\nIsDeltaUpdate=yes\n[Upper]\nServerPort=9x\n");
  EXPECT_FALSE(AppConfigFile::IsUpdateImmediately(kTestAppKey));
  EXPECT_FALSE(AppConfigFile::IsDeltaUpdate(kTestAppKey));
  EXPECT_TRUE(AppConfigFile::GetIniLong(ConfigFile(), port));
  EXPECT_EQ(port, 0);
}

// A serving thread and a cycle may write one file at the same moment.
TEST(AppConfigFileTest, TwoThreadsWritingOneFileLoseNoKey) {
  constexpr int kKeysEach = 500;
  auto writer = [](const std::string& prefix) {
    for (int i = 0; i < kKeysEach; ++i) {
      EXPECT_TRUE(AppConfigFile::SetOwnerIniValue(kTestAppKey, prefix + std::to_string(i), std::to_string(i)));
    }
  };
  std::thread first(writer, "a");
  std::thread second(writer, "键");
  first.join();
  second.join();
  const auto keys = platform::IniFile::ReadKeys(ConfigFile(), "Owner");
  EXPECT_EQ(keys.size(), 2u * kKeysEach);
  EXPECT_EQ(Value("Owner", "a499"), "499");
  EXPECT_EQ(Value("Owner", "键0"), "0");
}

TEST(AppConfigFileTest, ListConfigFilesListsFilesOnly) {
  EXPECT_TRUE(AppConfigFile::ListConfigFiles().empty());
  WriteConfig("[Owner]\n");
  ASSERT_TRUE(ServiceFiles::CreateDirectoryIfMissing(UpdateFolders::ConfigDirectory() + "/folder"));
  std::ofstream(UpdateFolders::ConfigDirectory() + "/说明.txt") << "x";
  auto files = AppConfigFile::ListConfigFiles();
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{ConfigFile(), UpdateFolders::ConfigDirectory() + "/说明.txt"}));
  for (const auto& file : files) {
    EXPECT_EQ(AppConfigFile::ConfigFilePath(file), file);
  }
}

}  // namespace
