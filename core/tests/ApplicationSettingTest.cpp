#include <glog/logging.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "core/identity/MachineCode.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/settings/HotspotPassword.h"
#include "core/settings/IniAccess.h"
#include "core/settings/SettingsPaths.h"
#include "core/utils/CommonUtils.h"
#include "platform/paths/KnownFolders.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OtherUser.h"

namespace fs = std::filesystem;

namespace {

using corvane::test::LogCapture;

std::string ConfigFolder() { return platform::KnownFolders::RoamingAppData() + "/Tavix/corvane_core_tests"; }
std::string ConfigFile() { return ConfigFolder() + "/config.ini"; }

void WriteConfigFile(const std::string& text) {
  fs::create_directories(ConfigFolder());
  std::ofstream(ConfigFile(), std::ios::trunc) << text;
}

std::string ReadKey(const char* key) {
  std::wstring value;
  ReadIniString(CommonUtils::Utf8ToWide(ConfigFile()), L"GENERAL", CommonUtils::Utf8ToWide(key), value);
  return CommonUtils::WideToUtf8(value);
}

// True when `text` is `length` characters, each one of `alphabet`.
bool IsMadeOf(const std::string& text, size_t length, const std::string& alphabet) {
  return text.size() == length && text.find_first_not_of(alphabet) == std::string::npos;
}

const char kDigits[] = "0123456789";

std::wstring HostName() {
  char host[HOST_NAME_MAX + 1] = {};
  ::gethostname(host, sizeof(host) - 1);
  return CommonUtils::Utf8ToWide(std::string(host).substr(0, 15));
}

}  // namespace

TEST(ApplicationSettingTest, FirstStartInEmptyHomeMakesFoldersPasswordAndMarker) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(ConfigFolder(), ec)) {
    fs::remove_all(entry.path());  // what earlier cases of this process left in the home
  }
  ApplicationSetting settings;
  settings.Init();

  EXPECT_TRUE(settings.IsFirstOpen());
  EXPECT_TRUE(fs::exists(ConfigFolder() + "/first"));
  const std::string password = settings.GetHotspotPassword();
  EXPECT_TRUE(IsMadeOf(password, 8, kDigits)) << password;
  EXPECT_EQ(ReadKey("ap_pass"), password);
  struct stat info {};
  ASSERT_EQ(::stat(ConfigFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const std::wstring receive = settings.GetReceiveDirectory();
  EXPECT_EQ(receive, CommonUtils::Utf8ToWide(platform::KnownFolders::Documents() + "/corvane_core_tests/"));
  EXPECT_TRUE(fs::is_directory(CommonUtils::WideToUtf8(receive)));
  EXPECT_EQ(settings.GetQRCodeFilePath(), CommonUtils::Utf8ToWide(ConfigFolder() + "/BarCode.bmp"));
  EXPECT_EQ(settings.GetDeviceName(), HostName());
  EXPECT_FALSE(settings.GetAutoStart());
  EXPECT_EQ(settings.GetQRCodeType(), 0);
  EXPECT_FALSE(settings.IsProductInstallingCheckedToday());

  // The next start is not a first start and keeps the password; without the marker it is again.
  ApplicationSetting second;
  second.Init();
  EXPECT_FALSE(second.IsFirstOpen());
  EXPECT_EQ(second.GetHotspotPassword(), password);
  fs::remove(ConfigFolder() + "/first");
  ApplicationSetting third;
  third.Init();
  EXPECT_TRUE(third.IsFirstOpen());
}

TEST(ApplicationSettingTest, NewHotspotPasswordsAreEightDigitsAndVary) {
  const std::string first = GenerateHotspotPassword();
  bool varied = false;
  for (int i = 0; i < 20 && !varied; ++i) {
    const std::string next = GenerateHotspotPassword();
    ASSERT_TRUE(IsMadeOf(next, 8, kDigits)) << next;
    varied = next != first;
  }
  EXPECT_TRUE(varied);
}

TEST(ApplicationSettingTest, StoredHotspotPasswordsAreCleanedAndPadded) {
  struct Case {
    const char* stored;  // as written in config.ini
    const char* loaded;
  };
  const Case cases[] = {
      {"12 34", "00001234"},
      {"abcdefghij", "abcdefghij"},
      {"\"        \"", "00000000"},  // only blanks, quoted so the file keeps them
      {"87654321", "87654321"},
  };
  for (const Case& c : cases) {
    WriteConfigFile(std::string("[GENERAL]\nap_pass=") + c.stored + "\n");
    ApplicationSetting settings;
    settings.Init();
    EXPECT_EQ(settings.GetHotspotPassword(), c.loaded) << c.stored;
  }
  EXPECT_EQ(NormalizeHotspotPassword("1\t2\r\n3\v4\f"), "00001234");
}

TEST(ApplicationSettingTest, KeysLoadWithTheirDefaults) {
  WriteConfigFile(
      "[general]\n"
      "devicename=\n"
      "AutoStart=-1\n"
      "QRCodeWidgetIndex=-1\n"
      "BlackboardCameraIndex=3\n"
      "QtLang=Chinese\n"
      "BoardColor=\n"
      "ProductInstallingCheckedDate=not a date\n");
  ApplicationSetting settings;
  settings.Init();
  EXPECT_EQ(settings.GetDeviceName(), HostName()) << "an empty DeviceName gives the host name";
  EXPECT_FALSE(settings.GetAutoStart());
  EXPECT_EQ(settings.GetQRCodeType(), 0);
  EXPECT_EQ(settings.GetBlackboardCameraIndex(), 3);
  EXPECT_EQ(settings.GetQtLang(), L"Chinese");
  EXPECT_EQ(settings.GetBoardColor(), L"");
  EXPECT_EQ(settings.GetPassword(), L"");
  EXPECT_FALSE(settings.IsProductInstallingCheckedToday());
}

TEST(ApplicationSettingTest, SettersWriteStraightToTheFile) {
  WriteConfigFile("; kept\n[GENERAL]\ndevicename = Old name\nautostart = 0\n[Other]\nKey=1\n");
  ApplicationSetting settings;
  settings.Init();
  settings.SetDeviceName(L"Raum 101");
  settings.SetAutoStart(true);
  settings.SetPassword(L"1234");
  settings.SetQtLang(L"Chinesetr");
  settings.SetQRCodeType(1);
  settings.SetBoardColor(L"green");
  settings.SetProductInstallingCheckedDate();
  EXPECT_TRUE(settings.IsProductInstallingCheckedToday());

  EXPECT_EQ(ReadKey("DeviceName"), "Raum 101");
  EXPECT_EQ(ReadKey("AutoStart"), "1");
  EXPECT_EQ(ReadKey("QRCodeWidgetIndex"), "1");

  ApplicationSetting reloaded;
  reloaded.Init();
  EXPECT_EQ(reloaded.GetDeviceName(), L"Raum 101");
  EXPECT_TRUE(reloaded.GetAutoStart());
  EXPECT_EQ(reloaded.GetPassword(), L"1234");
  EXPECT_EQ(reloaded.GetQtLang(), L"Chinesetr");
  EXPECT_EQ(reloaded.GetQRCodeType(), 1);
  EXPECT_EQ(reloaded.GetBoardColor(), L"green");
  EXPECT_TRUE(reloaded.IsProductInstallingCheckedToday());

  std::ifstream in(ConfigFile());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("; kept"), std::string::npos);
  EXPECT_NE(text.find("[Other]\nKey=1"), std::string::npos);
  EXPECT_EQ(text.find("Old name"), std::string::npos);
}

TEST(ApplicationSettingTest, PasswordsNeverReachTheLog) {
  WriteConfigFile("[GENERAL]\nap_pass=sEcReT-ap-991\nPassword=sEcReT-conn-552\n");
  LogCapture capture;
  ApplicationSetting settings;
  settings.Init();
  settings.SetPassword(L"sEcReT-new-317");
  EXPECT_EQ(settings.GetHotspotPassword(), "sEcReT-ap-991");
  bool sawHotspotLine = false;
  for (const std::string& line : capture.Lines()) {
    EXPECT_EQ(line.find("sEcReT"), std::string::npos) << line;
    sawHotspotLine = sawHotspotLine || line.find("load hotspot password:set") != std::string::npos;
  }
  EXPECT_TRUE(sawHotspotLine);
}

TEST(ApplicationSettingTest, WritingAPasswordLeavesTheConfigFileToItsOwner) {
  WriteConfigFile("[GENERAL]\nap_pass=12345678\n");
  ::chmod(ConfigFile().c_str(), 0644);
  ApplicationSetting settings;
  settings.Init();
  settings.SetDeviceName(L"Raum 7");
  struct stat info {};
  ASSERT_EQ(::stat(ConfigFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u) << "other settings keep the mode";
  const bool asOther = corvane::test::OtherUser::Available();
  if (asOther) {
    corvane::test::OtherUser::OpenTestRootPath(ConfigFolder());
    ASSERT_TRUE(corvane::test::OtherUser::CanRead(ConfigFile())) << "the check itself must see an open file";
  }
  settings.SetPassword(L"4321");
  ASSERT_EQ(::stat(ConfigFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  if (asOther) {
    EXPECT_FALSE(corvane::test::OtherUser::CanRead(ConfigFile()));
  }
}

TEST(ApplicationSettingTest, TheReceiveFolderIsMadeForItsUserAlone) {
  ApplicationSetting settings;
  settings.Init();
  const std::string receive = CommonUtils::WideToUtf8(settings.GetReceiveDirectory());
  struct stat info {};
  ASSERT_EQ(::stat(receive.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  if (corvane::test::OtherUser::Available()) {
    corvane::test::OtherUser::OpenTestRootPath(platform::KnownFolders::Documents());
    EXPECT_FALSE(corvane::test::OtherUser::CanRead(receive));
  }
}

TEST(ApplicationSettingTest, ClientReceiveFolderFollowsTheConnectedPhone) {
  ApplicationSetting settings;
  settings.Init();
  const std::wstring receive = settings.GetReceiveDirectory();
  EXPECT_EQ(settings.GetClientReceiveDirectory(), receive) << "no phone link yet";

  std::string connected;
  settings.SetClientGuidSource([&connected] { return connected; });
  EXPECT_EQ(settings.GetClientReceiveDirectory(), receive);
  connected = "A1b2-C3d4_e5";
  EXPECT_EQ(settings.GetClientReceiveDirectory(), receive + L"A1b2-C3d4_e5");
  connected = std::string(64, 'f');
  EXPECT_EQ(settings.GetClientReceiveDirectory(), receive + std::wstring(64, L'f'));
}

TEST(ApplicationSettingTest, UnsafePhoneIdsNeverLeaveTheReceiveFolder) {
  ApplicationSetting settings;
  settings.Init();
  const fs::path receive(CommonUtils::WideToUtf8(settings.GetReceiveDirectory()));
  std::string connected;
  settings.SetClientGuidSource([&connected] { return connected; });
  const std::string unsafe[] = {"..",          "../../etc",        "/etc/passwd", "a/b",        "a\\b",
                                "name.with.dots", "with space",    std::string(65, 'a'), "\xC3\xA9t\xC3\xA9",
                                std::string("nul\0byte", 8), "~",  "-"};
  for (const std::string& id : unsafe) {
    connected = id;
    const std::string folder = CommonUtils::WideToUtf8(settings.GetClientReceiveDirectory());
    ASSERT_EQ(folder.compare(0, receive.string().size(), receive.string()), 0) << folder;
    const std::string name = folder.substr(receive.string().size());
    if (id == "-") {
      EXPECT_EQ(name, "-");  // a plain name, harmless as a folder
      continue;
    }
    EXPECT_TRUE(IsMadeOf(name, 32, "0123456789abcdef")) << name;
  }
  connected = "../../x";
  const std::string first = CommonUtils::WideToUtf8(settings.GetClientReceiveDirectory());
  EXPECT_EQ(CommonUtils::WideToUtf8(settings.GetClientReceiveDirectory()), first) << "the same phone, the same folder";
  connected = "../../y";
  EXPECT_NE(CommonUtils::WideToUtf8(settings.GetClientReceiveDirectory()), first);
}

TEST(ApplicationSettingTest, GuidIsTheDeviceIdentity) {
  Singleton<MachineCode>::Instance()->LoadOnce();
  ApplicationSetting settings;
  settings.Init();
  const std::string guid = settings.GetGuid();
  EXPECT_TRUE(IsMadeOf(guid, 32, "0123456789ABCDEF")) << guid;
  EXPECT_EQ(guid, Singleton<MachineCode>::Instance()->GetMachineCode());
  EXPECT_EQ(settings.GetGuidSuffix(), guid.substr(28));
}
