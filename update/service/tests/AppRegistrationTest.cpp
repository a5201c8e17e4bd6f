#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TestRoot.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/apps/RecordOwner.h"
#include "update/service/cycle/AppRegistration.h"
#include "update/service/tests/ServiceTestData.h"

namespace fs = std::filesystem;
using corvane::test::kTestAppKey;

namespace {

class AppRegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(UpdateFolders::ConfigDirectory());
    configFile_ = AppConfigFile::ConfigFilePath(kTestAppKey);
    fs::remove(configFile_);
    installDir_ = corvane::test::CaseFolder() + "/课件助手";
    fs::create_directories(installDir_);
  }
  std::string Value(const std::string& section, const std::string& key) {
    std::string value;
    AppConfigFile::GetIniValue(configFile_, section, key, value);
    return value;
  }

  std::string configFile_;
  std::string installDir_;
};

TEST_F(AppRegistrationTest, WhatNamesNoApplicationIsRefusedAndNothingWritten) {
  const struct {
    const char* name;
    std::string appKey, version, installDir, appName, platform, package;
  } cases[] = {
      {"no key", "../../x", "1.0", "/opt/课件", "课件", "Linux", "corvane"},
      {"no version", kTestAppKey, "9.9.x", "/opt/课件", "课件", "Linux", "corvane"},
      {"a relative folder", kTestAppKey, "1.0", "opt/课件", "课件", "Linux", "corvane"},
      {"a system folder", kTestAppKey, "1.0", "/usr/lib/课件", "课件", "Linux", "corvane"},
      {"a name with a separator", kTestAppKey, "1.0", "/opt/课件", "课/件", "Linux", "corvane"},
      {"another platform", kTestAppKey, "1.0", "/opt/课件", "课件", "linux", "corvane"},
      {"a Linux application without its package", kTestAppKey, "1.0", "/opt/课件", "课件", "Linux", ""},
      {"a package of no Debian name", kTestAppKey, "1.0", "/opt/课件", "课件", "Linux", "--force-all"},
      {"a Windows application with a package", kTestAppKey, "1.0", "/opt/课件", "课件", "Windows", "corvane"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(AppRegistration::Register(c.appKey, c.version, c.installDir, c.appName, c.platform, c.package), "")
        << c.name;
    EXPECT_FALSE(fs::exists(configFile_)) << c.name;
  }
}

// A record a student filled first with the key of the teacher's program goes whole; a record that
// was root's already keeps what the update cycle and the administrator wrote into it.
TEST_F(AppRegistrationTest, TheRecordBecomesRootsAndKeepsOnlyWhatRootWrote) {
  ASSERT_TRUE(AppConfigFile::SetIniValues(configFile_,
                                          {{AppConfigFile::kOwner, "AppKey", kTestAppKey},
                                           {AppConfigFile::kOwner, "VersionBak", "9.9.9.9"},
                                           {AppConfigFile::kOwner, "RegisteredBy", "65534"},
                                           {AppConfigFile::kUpper, "ServerIp", "10.0.0.9"},
                                           {AppConfigFile::kLower, "AppKeys", std::string(40, 'a')}},
                                          {}));
  ASSERT_EQ(AppRegistration::Register(kTestAppKey, "1.0", installDir_, "课件助手", "Linux", "corvane"), "");
  EXPECT_TRUE(RecordOwner::IsRootRecord(configFile_));
  EXPECT_FALSE(RecordOwner::MayChange(configFile_, 65534));
  EXPECT_EQ(Value("Owner", "VersionBak"), "1.0");
  EXPECT_EQ(Value("Owner", "InstallDir"), installDir_);
  EXPECT_EQ(Value("Owner", "AppName"), "课件助手");
  EXPECT_EQ(Value("Owner", "Platform"), "Linux");
  EXPECT_EQ(Value("Owner", "DebianPackage"), "corvane");
  EXPECT_EQ(Value("Upper", "ServerIp"), "");
  EXPECT_EQ(Value("Lower", "AppKeys"), "");

  ASSERT_TRUE(AppConfigFile::SetIniValues(
      configFile_, {{AppConfigFile::kOwner, "Version", "2.0"}, {AppConfigFile::kUpper, "ServerIp", "10.0.0.8"}}, {}));
  ASSERT_EQ(AppRegistration::Register(kTestAppKey, "2.0", installDir_, "课件助手", "Linux", "corvane"), "");
  EXPECT_EQ(Value("Owner", "VersionBak"), "2.0");
  EXPECT_EQ(Value("Owner", "Version"), "2.0");
  EXPECT_EQ(Value("Upper", "ServerIp"), "10.0.0.8");
}

}  // namespace
