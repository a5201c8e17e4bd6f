#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/settings/IniAccess.h"
#include "core/utils/CommonUtils.h"
#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::wstring W(const std::string& text) { return CommonUtils::Utf8ToWide(text); }

std::string Python() {
  for (const char* candidate : {"/usr/bin/python3", "/usr/local/bin/python3"}) {
    if (::access(candidate, X_OK) == 0) {
      return candidate;
    }
  }
  return std::string();
}

}  // namespace

TEST(SettingsIniTest, WriteCreatesPrivateFileAndReadsBackWithoutRegardToCase) {
  const std::string path = corvane::test::TestRoot() + "/new/folder/config.ini";
  ASSERT_TRUE(WriteIniString(W(path), L"GENERAL", L"DeviceName", L"Raum 12 – Süd"));
  ASSERT_TRUE(WriteIniInt(W(path), L"GENERAL", L"QRCodeWidgetIndex", 2));

  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  std::wstring value;
  ASSERT_TRUE(ReadIniString(W(path), L"general", L"DEVICENAME", value));
  EXPECT_EQ(value, L"Raum 12 – Süd");
  int number = 0;
  ASSERT_TRUE(ReadIniInt(W(path), L"General", L"qrcodewidgetindex", number));
  EXPECT_EQ(number, 2);
}

TEST(SettingsIniTest, MissingFileOrKeyLeavesTheOutputUnchanged) {
  const std::wstring missing = W(corvane::test::TestRoot() + "/none.ini");
  std::wstring value = L"before";
  int number = 7;
  EXPECT_FALSE(ReadIniString(missing, L"GENERAL", L"DeviceName", value));
  EXPECT_FALSE(ReadIniInt(missing, L"GENERAL", L"AutoStart", number));

  const std::wstring file = W(corvane::test::TestRoot() + "/some.ini");
  ASSERT_TRUE(WriteIniString(file, L"GENERAL", L"Other", L"x"));
  EXPECT_FALSE(ReadIniString(file, L"GENERAL", L"DeviceName", value));
  EXPECT_FALSE(ReadIniString(file, L"OTHER", L"Other", value));
  EXPECT_EQ(value, L"before");
  EXPECT_EQ(number, 7);
}

TEST(SettingsIniTest, IntegersAreReadAsTheProfileFunctionsReadThem) {
  struct Case {
    const char* text;
    bool found;
    int value;
  };
  const Case cases[] = {
      {"5", true, 5},     {"-1", false, 0},   {"", false, 0},     {"abc", true, 0},
      {"12abc", true, 12}, {"+3", true, 3},   {"-25", true, -25}, {"0", true, 0},
  };
  const std::string path = corvane::test::TestRoot() + "/numbers.ini";
  for (const Case& c : cases) {
    std::ofstream(path, std::ios::trunc) << "[GENERAL]\nValue=" << c.text << "\n";
    int number = 0;
    EXPECT_EQ(ReadIniInt(W(path), L"GENERAL", L"Value", number), c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(number, c.value) << c.text;
    }
  }
}

TEST(SettingsIniTest, LongValuesAreCutAtTheProfileBuffer) {
  const std::string path = corvane::test::TestRoot() + "/long.ini";
  std::ofstream(path) << "[GENERAL]\nValue=" << std::string(6000, 'x') << "\n";
  std::wstring value;
  ASSERT_TRUE(ReadIniString(W(path), L"GENERAL", L"Value", value));
  EXPECT_EQ(value.size(), 5119u);
}

// The launcher and helper scripts edit config.ini with Python's configparser, which writes keys in
// lower case with blanks around "=", and keeps sections and comments we do not know.
TEST(SettingsIniTest, FileWrittenByPythonConfigparserIsUnderstoodAndKept) {
  const std::string python = Python();
  if (python.empty()) {
    GTEST_SKIP() << "python3 is not installed";
  }
  const std::string path = corvane::test::TestRoot() + "/config.ini";
  const std::string writer =
      "import configparser\n"
      "c = configparser.ConfigParser()\n"
      "c['GENERAL'] = {'DeviceName': 'Room 7', 'AutoStart': '1', 'Language': 'kept'}\n"
      "c['Launcher'] = {'LastRun': '2026-12-13'}\n"
      "with open('" + path + "', 'w') as f:\n"
      "    f.write('; written by a script\\n# and a hash comment\\n')\n"
      "    c.write(f)\n";
  ASSERT_EQ(CommonUtils::RunHiddenAndWait(python, {"-c", writer}), 0);
  const std::string original = ReadAll(path);
  ASSERT_NE(original.find("devicename = Room 7"), std::string::npos) << original;

  std::wstring value;
  ASSERT_TRUE(ReadIniString(W(path), L"GENERAL", L"DeviceName", value));
  EXPECT_EQ(value, L"Room 7");
  int autoStart = 0;
  ASSERT_TRUE(ReadIniInt(W(path), L"GENERAL", L"AutoStart", autoStart));
  EXPECT_EQ(autoStart, 1);

  ASSERT_TRUE(WriteIniString(W(path), L"GENERAL", L"DeviceName", L"Room 8"));
  ASSERT_TRUE(WriteIniString(W(path), L"GENERAL", L"Password", L"p=w;d"));
  const std::string changed = ReadAll(path);
  for (const char* kept : {"; written by a script", "# and a hash comment", "language = kept", "[Launcher]",
                           "lastrun = 2026-12-13", "autostart = 1"}) {
    EXPECT_NE(changed.find(kept), std::string::npos) << kept << " lost in:\n" << changed;
  }
  EXPECT_EQ(changed.find("Room 7"), std::string::npos) << "the other-case key must be replaced, not doubled";

  // And configparser still reads what we wrote.
  const std::string reader =
      "import configparser, sys\n"
      "c = configparser.ConfigParser(interpolation=None)\n"
      "c.read('" + path + "')\n"
      "g = c['GENERAL']\n"
      "sys.exit(0 if (g['devicename'], g['password'], c['Launcher']['lastrun']) == "
      "('Room 8', 'p=w;d', '2026-12-13') else 3)\n";
  EXPECT_EQ(CommonUtils::RunHiddenAndWait(python, {"-c", reader}), 0) << changed;
}

TEST(SettingsIniTest, ExistingFileKeepsItsModeAndLineEndings) {
  const std::string path = corvane::test::TestRoot() + "/crlf.ini";
  std::ofstream(path, std::ios::binary) << "[GENERAL]\r\nAutoStart=0\r\n";
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(WriteIniInt(W(path), L"GENERAL", L"AutoStart", 1));
  EXPECT_EQ(ReadAll(path), "[GENERAL]\r\nAutoStart=1\r\n");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
