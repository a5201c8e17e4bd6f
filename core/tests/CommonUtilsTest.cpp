#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/utils/CommonUtils.h"
#include "core/utils/GlobalConfig.h"
#include "platform/net/Adapters.h"
#include "platform/process/Process.h"
#include "platform/registry/RegistryStore.h"
#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

std::string Root() { return corvane::test::TestRoot(); }

std::string WriteFile(const std::string& name, const std::string& bytes) {
  const std::string path = Root() + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string WriteScript(const std::string& name, const std::string& body) {
  const std::string path = WriteFile(name, "#!/bin/sh\n" + body + "\n");
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

std::string Marker(const std::string& version) { return std::string("CORVANE-PRODUCT-VERSION:") + version + '\0'; }

}  // namespace

TEST(CommonUtilsTextTest, ConversionsRoundTrip) {
  const std::string texts[] = {"", "aé中😀", "plain ascii", "\x7f"};
  for (const std::string& text : texts) {
    EXPECT_EQ(CommonUtils::WideToUtf8(CommonUtils::Utf8ToWide(text)), text) << text;
    EXPECT_EQ(CommonUtils::WideToAnsi(CommonUtils::AnsiToWide(text)), text) << text;
  }
  EXPECT_EQ(CommonUtils::Utf8ToWide("aé中😀"), std::wstring(L"a\u00e9\u4e2d\U0001F600"));
  EXPECT_EQ(CommonUtils::Utf8ToWide("aé中😀").size(), 4u);
}

TEST(CommonUtilsTextTest, ConversionStopsAtNulAndReplacesBrokenInput) {
  struct Case {
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {std::string("ab\0cd", 5), L"ab"},
      {"\xC3", L"\uFFFD"},                 // truncated sequence
      {"\xC0\xAF", L"\uFFFD\uFFFD"},       // overlong '/'
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},  // a surrogate half
      {"a\xFFz", L"a\uFFFDz"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommonUtils::Utf8ToWide(c.utf8), c.wide);
  }
  EXPECT_EQ(CommonUtils::WideToUtf8(std::wstring(L"x\0y", 3)), "x");
  EXPECT_EQ(CommonUtils::WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");

  std::string out = "kept";
  EXPECT_TRUE(CommonUtils::ConvertWideToUtf8(L"", out));
  EXPECT_EQ(out, "");
}

TEST(CommonUtilsTextTest, GuidTextIsTheBracesForm) {
  platform::Guid guid;
  guid.data1 = 0xBA126AD1;
  guid.data2 = 0x2166;
  guid.data3 = 0x11D1;
  guid.data4 = {0xB1, 0xD0, 0x00, 0x80, 0x5F, 0xC1, 0x27, 0x0E};
  EXPECT_EQ(CommonUtils::GuidToString(guid), L"{BA126AD1-2166-11D1-B1D0-00805FC1270E}");
  EXPECT_EQ(CommonUtils::GuidToString(platform::Guid{}), L"{00000000-0000-0000-0000-000000000000}");
}

TEST(CommonUtilsVersionTest, FileProductVersionFromTheMarker) {
  const std::string big(1 << 20, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    std::wstring three;
    std::wstring four;
  } cases[] = {
      {"plain", "junk" + Marker("1.2.3.4") + "junk", L"1.2.3", L"1.2.3.4"},
      {"absent", "no marker in here", L"", L""},
      {"straddling", big.substr(10) + Marker("10.0.65535.7"), L"10.0.65535", L"10.0.65535.7"},
      {"decoy first", Marker("") + Marker("not.a.version") + Marker("2.0.1.0"), L"2.0.1", L"2.0.1.0"},
      {"too large", Marker("1.2.3.65536"), L"", L""},
      {"three parts", Marker("1.2.3"), L"", L""},
  };
  for (const auto& c : cases) {
    const std::wstring path = CommonUtils::Utf8ToWide(WriteFile(c.name, c.bytes));
    EXPECT_EQ(CommonUtils::GetFileProductVersion(path, false), c.three) << c.name;
    EXPECT_EQ(CommonUtils::GetFileProductVersion(path, true), c.four) << c.name;
  }
  EXPECT_EQ(CommonUtils::GetFileProductVersion(L"/no/such/file", true), L"");
}

TEST(CommonUtilsVersionTest, ProgramsCarryTheProductVersion) {
  const std::string program = std::string(CORVANE_BINARY_DIR) + "/bin/Corvane";
  EXPECT_EQ(CommonUtils::GetFileProductVersion(CommonUtils::Utf8ToWide(program), true),
            CommonUtils::Utf8ToWide(CORVANE_PROJECT_VERSION));
}

TEST(CommonUtilsVersionTest, AProgramWithoutMarkerHasTheDefaultVersion) {
  EXPECT_EQ(CommonUtils::GetAppProductVersion(true), L"");
  EXPECT_EQ(CommonUtils::GetAppProductVersion(false), L"");
  EXPECT_EQ(CommonUtils::GetAppVersion(), "3.0.0.0");
}

TEST(CommonUtilsModuleTest, PathsAreBesideTheExecutable) {
  const std::string folder = CommonUtils::GetModuleDirectory();
  EXPECT_EQ(folder, fs::path(CORVANE_BINARY_DIR) / "tests");
  EXPECT_EQ(CommonUtils::WideToUtf8(CommonUtils::GetModuleFilePathW()), folder + "/corvane_core_tests");
  EXPECT_EQ(CommonUtils::ResolveModulePath("lang/en.ini"), folder + "/lang/en.ini");
  EXPECT_EQ(CommonUtils::ResolveModulePath("/etc/hosts"), "/etc/hosts");
  EXPECT_EQ(CommonUtils::GetAppName(), "Corvane");
  EXPECT_EQ(CommonUtils::GetAppNameW(), L"Corvane");
}

TEST(CommonUtilsRegistryTest, AppKeyComesFromTheInstallationKeyElseTheDefault) {
  EXPECT_EQ(CommonUtils::ReadInstallRegistryValue("appkey"), "");
  EXPECT_EQ(CommonUtils::GetAppKey(), CORVANE_DEFAULT_APP_KEY);
  EXPECT_EQ(std::string(CORVANE_DEFAULT_APP_KEY).size(), 40u);

  ASSERT_TRUE(platform::RegistryStore::WriteString(platform::RegistryRoot::LocalMachine, "SOFTWARE\\tavix\\Corvane",
                                                   "appkey", "feedfacefeedfacefeedfacefeedfacefeedface"));
  EXPECT_EQ(CommonUtils::GetAppKey(), "feedfacefeedfacefeedfacefeedfacefeedface");

  std::string value = "untouched";
  EXPECT_FALSE(CommonUtils::RegReadString(platform::RegistryRoot::LocalMachine, "SOFTWARE\\tavix\\Corvane",
                                          "missing", value));
  EXPECT_EQ(value, "untouched");
  platform::RegistryStore::DeleteValue(platform::RegistryRoot::LocalMachine, "SOFTWARE\\tavix\\Corvane", "appkey");
}

TEST(CommonUtilsProcessTest, RunHiddenAndWaitReturnsTheExitCode) {
  const std::string seven = WriteScript("seven", "exit 7");
  const std::string echo = WriteScript("count", "exit $#");
  EXPECT_EQ(CommonUtils::RunHiddenAndWait(seven, {}), 7);
  EXPECT_EQ(CommonUtils::RunHiddenAndWait(echo, {"one arg; exit 3", "two"}), 2);
  EXPECT_EQ(CommonUtils::RunHiddenAndWait(Root() + "/missing", {}), -1);
  EXPECT_EQ(CommonUtils::RunHiddenAndWait("seven", {}), -1) << "no search path lookup";
}

TEST(CommonUtilsProcessTest, FindsAnotherProcessByNameWithoutRegardToCase) {
  const std::string name = "CvSleeper" + std::to_string(::getpid());
  const std::string program = Root() + "/" + name;
  fs::copy_file("/bin/sleep", program);
  pid_t pid = 0;
  ASSERT_TRUE(platform::Process::Start(program, {"30"}, pid));
  uint32_t found = 0;
  for (int i = 0; i < 200 && found == 0; ++i) {  // the child has exec'd once /proc shows its name
    found = CommonUtils::FindProcessIdByName(name + ".EXE");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(found, static_cast<uint32_t>(pid));
  ::kill(pid, SIGKILL);
  int code = 0;
  platform::Process::Wait(pid, 5000, code);
  EXPECT_EQ(CommonUtils::FindProcessIdByName(name), 0u);
  EXPECT_NE(CommonUtils::FindProcessIdByName("corvane_core_tests"), static_cast<uint32_t>(::getpid()));
}

TEST(CommonUtilsProcessTest, DeepFreezeStateComesFromTheConfiguredConsole) {
  const std::string config = Root() + "/config.ini";
  GlobalConfig::SetPathForTesting(config);
  EXPECT_EQ(CommonUtils::QueryDeepFreezeState(), -1);
  const std::string console = WriteScript("DFC", "[ \"$1 $2\" = \"GET /ISFROZEN\" ] && exit 1; exit 0");
  std::ofstream(config) << "[GENERAL]\nDeepFreezeConsole=" << console << "\n";
  EXPECT_EQ(CommonUtils::QueryDeepFreezeState(), 1);
  std::ofstream(config) << "[GENERAL]\nDeepFreezeConsole=DFC\n";
  EXPECT_EQ(CommonUtils::QueryDeepFreezeState(), -1) << "a relative console is not run";
  GlobalConfig::SetPathForTesting("");
}

// The administrator's file over the package's defaults beside it, then the caller's fallback.
TEST(GlobalConfigTest, TheMachinesSettingsComeBeforeThePackagesDefaults) {
  fs::create_directories(Root() + "/machine");
  const std::string config = Root() + "/machine/config.ini";
  GlobalConfig::SetPathForTesting(config);
  EXPECT_EQ(GlobalConfig::DefaultsPath(), Root() + "/machine/defaults.ini");
  std::ofstream(GlobalConfig::DefaultsPath()) << "[GENERAL]\nElevationCommand=/usr/bin/pkexec\nNewKey=默认\n";
  std::ofstream(config) << "[GENERAL]\n; ElevationCommand=/usr/bin/pkexec\nElevationCommand=/usr/bin/sudo\n"
                           "DeepFreezeConsole=/opt/冰点/DFC\n";
  EXPECT_EQ(GlobalConfig::Read("ElevationCommand", "none"), "/usr/bin/sudo");
  EXPECT_EQ(GlobalConfig::Read("DeepFreezeConsole", "none"), "/opt/冰点/DFC");
  EXPECT_EQ(GlobalConfig::Read("NewKey", "none"), "默认");
  EXPECT_EQ(GlobalConfig::Read("Missing", "none"), "none");
  fs::remove(config);
  EXPECT_EQ(GlobalConfig::Read("ElevationCommand", "none"), "/usr/bin/pkexec");
  GlobalConfig::SetPathForTesting("");
}

TEST(CommonUtilsRegistryTest, AppKeySettingComesBeforeTheBuildDefault) {
  const std::string config = Root() + "/config.ini";
  GlobalConfig::SetPathForTesting(config);
  std::ofstream(config) << "[GENERAL]\nAppKey=00112233445566778899aabbccddeeff00112233\n";
  EXPECT_EQ(CommonUtils::GetAppKey(), "00112233445566778899aabbccddeeff00112233");
  GlobalConfig::SetPathForTesting("");
}

TEST(CommonUtilsWindowTest, NoMainWindowWithoutTheProgram) { EXPECT_FALSE(CommonUtils::FindMainWindow()); }

TEST(CommonUtilsNetworkTest, ConnectionsAndTheirMacAddresses) {
  const std::string root = Root() + "/net";
  const struct {
    const char* name;
    const char* address;
    const char* length;
  } interfaces[] = {{"lo", "00:00:00:00:00:00", "6"}, {"eth0", "52:54:00:0a:bc:0f", "6"}, {"tun0", "", "0"}};
  for (const auto& i : interfaces) {
    fs::create_directories(root + "/" + i.name);
    std::ofstream(root + "/" + i.name + "/address") << i.address << "\n";
    std::ofstream(root + "/" + i.name + "/addr_len") << i.length << "\n";
  }
  platform::Adapters::SetSysfsRootForTesting(root);

  const auto guids = CommonUtils::GetNetworkConnectionGuids();
  ASSERT_EQ(guids.size(), 2u);
  EXPECT_EQ(CommonUtils::GetNetworkConnectionGuidsW().size(), 2u);
  const std::string eth0 = CommonUtils::WideToAnsi(CommonUtils::GuidToString(platform::Guid::FromName("eth0")));
  const std::string tun0 = CommonUtils::WideToAnsi(CommonUtils::GuidToString(platform::Guid::FromName("tun0")));
  EXPECT_EQ(guids.count(eth0), 1u);
  EXPECT_EQ(CommonUtils::GetAdapterMacAddress(eth0, ":"), "52:54:00:0A:BC:0F");
  EXPECT_EQ(CommonUtils::GetAdapterMacAddress(eth0, ""), "5254000ABC0F");
  EXPECT_EQ(CommonUtils::GetAdapterMacAddress(eth0, "-").size(), 17u);
  EXPECT_EQ(CommonUtils::GetAdapterMacAddress(tun0, ":"), "");
  EXPECT_EQ(CommonUtils::GetAdapterMacAddress("{00000000-0000-0000-0000-000000000000}", ":"), "");
  platform::Adapters::SetSysfsRootForTesting("");
}
