#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/settings/SettingsPaths.h"
#include "core/crash/CrashReportSetup.h"
#include "core/utils/CommonUtils.h"
#include "platform/registry/RegistryStore.h"

namespace {

namespace fs = std::filesystem;

std::string LogFolder() {
  const std::string folder = GetConfigDirectoryA() + "/logs";
  fs::create_directories(folder);
  return folder;
}

void WriteLog(const std::string& name, const std::string& text) {
  std::ofstream(LogFolder() + "/" + name, std::ios::binary) << text;
}

TEST(CrashLogTailTest, NewestInformationLogWholeOrItsLastBytes) {
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t expected;
  };
  const Case cases[] = {
      {"smaller than the tail", 100, 100},
      {"exactly the tail", CrashReportSetup::kLogTailBytes, CrashReportSetup::kLogTailBytes},
      {"one byte more", CrashReportSetup::kLogTailBytes + 1, CrashReportSetup::kLogTailBytes},
      {"much larger", 5 * CrashReportSetup::kLogTailBytes, CrashReportSetup::kLogTailBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text(c.size, 'a');
    text.back() = 'Z';
    WriteLog("Corvane.1.info.log", text);
    const std::string tail = CrashReportSetup::ReadNewestInfoLogTail();
    EXPECT_EQ(tail.size(), c.expected);
    EXPECT_EQ(tail.back(), 'Z');
  }
}

TEST(CrashLogTailTest, OnlyNewestLogFilesNamedInfoCount) {
  WriteLog("Corvane.old.info.log", "old");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  WriteLog("Corvane.new.info.log", "new");
  WriteLog("Corvane.newer.txt", "not a log");
  WriteLog("Corvane.newest.INFO.log", "upper case does not count");
  const auto logs = CrashReportSetup::FindNewestInfoLogs();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(fs::path(logs[0]).filename(), "Corvane.new.info.log");
  EXPECT_EQ(CrashReportSetup::ReadNewestInfoLogTail(), "new");
}

// The log text is that of the first call of a process: each case makes its first call in a
// process of its own (the program again, running only that case), whatever ran before it here.
void InFreshProcess(void (*body)()) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

void NoInformationLog() {
  WriteLog("Corvane.other.log", "no info in the name");
  EXPECT_EQ(std::wstring(CrashReportSetup::GetCrashLogText()), L"Corvane");
  std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

void InformationLogWithPasswords() {
  const std::string config = GetConfigDirectoryA() + "/config.ini";
  fs::create_directories(GetConfigDirectoryA());
  std::ofstream(config) << "[GENERAL]\nPassword=Conn-Pass-1\nap_pass=ApPass123\n";
  Singleton<ApplicationSetting>::Instance()->Init();
  WriteLog("Corvane.1.info.log", "login with Conn-Pass-1 and hotspot ApPass123 \xc3\xa9\n");
  EXPECT_EQ(std::wstring(CrashReportSetup::GetCrashLogText()), L"login with *** and hotspot *** \u00e9\n");
  EXPECT_EQ(std::wstring(CrashReportSetup::GetCrashLogText()), L"Corvane");
  std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(CrashLogTextTest, WithoutAnInformationLogItIsTheProductName) { InFreshProcess(NoInformationLog); }

TEST(CrashLogTextTest, FirstCallGivesTheTailWithoutPasswordsLaterOnesTheProductName) {
  InFreshProcess(InformationLogWithPasswords);
}

TEST(CrashReportParamsTest, CarriesKeyVersionAndDeviceId) {
  // The installation's key is any text; the report's field holds it as UTF-16.
  ASSERT_TRUE(platform::RegistryStore::WriteString(platform::RegistryRoot::LocalMachine, "SOFTWARE\\tavix\\Corvane",
                                                   "appkey", "课堂-key-😀"));
  CrashReportParams params{};
  CrashReportSetup::BuildCrashReportParams(params);
  EXPECT_EQ(std::u16string(params.appKey), u"课堂-key-😀");
  const std::string version = CommonUtils::GetAppVersion();
  EXPECT_EQ(std::u16string(params.appVersion), std::u16string(version.begin(), version.end()));
  const std::string device = CrashReportSetup::GetCrashDeviceId();
  EXPECT_EQ(device.size(), 32u);
  EXPECT_EQ(std::u16string(params.deviceId), std::u16string(device.begin(), device.end()));
  const std::string mac = CrashReportSetup::GetFirstPhysicalEthernetMac();
  EXPECT_EQ(mac.size(), 17u);
}

}  // namespace
