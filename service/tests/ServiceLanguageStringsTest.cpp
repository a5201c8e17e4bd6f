#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/utils/CommonUtils.h"
#include "service/lang/ReadIniValue.h"
#include "service/lang/ServiceLanguageStrings.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestRoot.h"

namespace {

namespace fs = std::filesystem;

constexpr wchar_t kMissingLanguageBox[] = L"language ini can not find or file error";

// The user's language is Austrian German: its file is lang_DE.
void UseAustrianGerman() {
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::setenv("LANG", "de_AT.UTF-8", 1);
}

void WriteTextFile(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// An installation's lang folder (below a Chinese folder name) and the service's config.ini.
class ServiceLanguageStringsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseAustrianGerman();
    const std::string root = corvane::test::CaseFolder() + "/安装";
    languageFolder_ = root + "/lang/";
    configFile_ = root + "/配置/config.ini";
    WriteTextFile(languageFolder_ + "lang_EN.ini",
                  "[General]\ncorvane_update_title=Update\nempty_text=\n");
    WriteTextFile(languageFolder_ + "lang_DE.ini", "[General]\ncorvane_update_title=Aktualisierung\n");
    WriteTextFile(languageFolder_ + "lang_中文.ini", "[General]\ncorvane_update_title=更新\n");
  }

  void ConfigureLanguage(const std::string& name) {
    WriteTextFile(configFile_, "[GENERAL]\nLang=" + name + "\n");
  }

  ServiceLanguageStrings Strings() const {
    return ServiceLanguageStrings(CommonUtils::Utf8ToWide(languageFolder_), CommonUtils::Utf8ToWide(configFile_));
  }

  std::string languageFolder_;
  std::string configFile_;
  corvane::test::MessageBoxRecorder recorder_;
};

TEST_F(ServiceLanguageStringsTest, ConfiguredLanguageChoosesItsFileWhateverTheUsersLanguage) {
  const std::pair<const char*, const wchar_t*> cases[] = {
      {"lang_EN", L"Update"},
      {"lang_中文", L"更新"},
      {"lang_DE", L"Aktualisierung"},
  };
  for (const auto& [name, title] : cases) {
    ConfigureLanguage(name);
    ServiceLanguageStrings strings = Strings();
    EXPECT_EQ(strings.ReadConfiguredLanguage(), CommonUtils::Utf8ToWide(name));
    strings.SelectLanguageFile();
    EXPECT_EQ(strings.GetString(L"corvane_update_title"), title) << name;
  }
  EXPECT_TRUE(recorder_.boxes.empty());
}

TEST_F(ServiceLanguageStringsTest, WithoutLangTheUsersLanguageChooses) {
  for (const char* config : {"", "[GENERAL]\nLang=\n", "[GENERAL]\nOther=1\n"}) {
    WriteTextFile(configFile_, config);
    ServiceLanguageStrings strings = Strings();
    EXPECT_EQ(strings.ReadConfiguredLanguage(), L"lang_DE") << config;
    strings.SelectLanguageFile();
    EXPECT_EQ(strings.GetString(L"corvane_update_title"), L"Aktualisierung") << config;
  }
  fs::remove(configFile_);
  EXPECT_EQ(Strings().ReadConfiguredLanguage(), L"lang_DE");
  EXPECT_TRUE(recorder_.boxes.empty());
}

TEST_F(ServiceLanguageStringsTest, MissingLanguageFileShowsTheBoxAndTextsReadUnknown) {
  ConfigureLanguage("lang_FR");
  ServiceLanguageStrings strings = Strings();
  strings.SelectLanguageFile();
  ASSERT_EQ(recorder_.boxes.size(), 1u);
  EXPECT_EQ(recorder_.boxes[0].first, kMissingLanguageBox);
  EXPECT_EQ(recorder_.boxes[0].second, L"");
  EXPECT_EQ(strings.GetString(L"corvane_update_title"), L"UNKNOWN");
}

TEST_F(ServiceLanguageStringsTest, MissingLanguageFileKeepsTheEarlierChoice) {
  ConfigureLanguage("lang_EN");
  ServiceLanguageStrings strings = Strings();
  strings.SelectLanguageFile();
  ConfigureLanguage("lang_FR");
  strings.SelectLanguageFile();
  EXPECT_EQ(recorder_.boxes.size(), 1u);
  EXPECT_EQ(strings.GetString(L"corvane_update_title"), L"Update");
}

TEST_F(ServiceLanguageStringsTest, MissingKeyAndEmptyTextReadUnknown) {
  ConfigureLanguage("lang_EN");
  ServiceLanguageStrings strings = Strings();
  strings.SelectLanguageFile();
  for (const wchar_t* key : {L"no_such_key", L"empty_text"}) {
    EXPECT_EQ(strings.GetString(key), L"UNKNOWN") << CommonUtils::WideToUtf8(key);
  }
}

// A Lang that is a path or far longer than a name is dropped with a log line; the user's language
// chooses, and no file outside the lang folder is read.
TEST_F(ServiceLanguageStringsTest, LangThatIsNoNameFallsBackToTheUsersLanguage) {
  const std::string outside = fs::path(languageFolder_).parent_path().parent_path().string() + "/x.ini";
  WriteTextFile(outside, "[General]\ncorvane_update_title=outside\n");
  const std::vector<std::string> cases = {
      "../x",
      "..\\x",
      outside.substr(0, outside.size() - 4),
      "lang_EN/../lang_EN",
      std::string(10000, 'a'),
      "lang_EN" + std::string(10000, ' ') + "x",
  };
  for (const std::string& lang : cases) {
    ConfigureLanguage(lang);
    corvane::test::LogCapture log;
    ServiceLanguageStrings strings = Strings();
    EXPECT_EQ(strings.ReadConfiguredLanguage(), L"lang_DE") << lang.substr(0, 40);
    EXPECT_TRUE(log.Contains("names no language file")) << lang.substr(0, 40);
    strings.SelectLanguageFile();
    EXPECT_EQ(strings.GetString(L"corvane_update_title"), L"Aktualisierung") << lang.substr(0, 40);
  }
  EXPECT_TRUE(recorder_.boxes.empty());
}

TEST(ServiceReadIniValueTest, FindsKeysAndReportsWhatIsMissing) {
  const std::string file = corvane::test::CaseFolder() + "/设置.ini";
  WriteTextFile(file, "[General]\nname=教室一\nempty=\n");
  struct Case {
    const char* label;
    std::string file;
    const wchar_t* section;
    const wchar_t* key;
    std::optional<std::wstring> value;
  };
  const Case cases[] = {
      {"value", file, L"General", L"name", std::wstring(L"教室一")},
      {"names in any case", file, L"GENERAL", L"NAME", std::wstring(L"教室一")},
      {"empty value is found", file, L"General", L"empty", std::wstring()},
      {"missing key", file, L"General", L"absent", std::nullopt},
      {"missing section", file, L"Other", L"name", std::nullopt},
      {"missing file", file + ".gone", L"General", L"name", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadIniValue(CommonUtils::Utf8ToWide(c.file), c.section, c.key), c.value) << c.label;
  }
}

}  // namespace
