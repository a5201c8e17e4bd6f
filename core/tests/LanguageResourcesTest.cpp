#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/lang/LanguageFiles.h"
#include "core/lang/LanguageManager.h"
#include "core/lang/ResourceBundle.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/settings/IniAccess.h"
#include "core/utils/CommonUtils.h"
#include "platform/locale/UserLanguage.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

void SetUserLanguage(const char* locale) {
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::setenv("LANG", locale, 1);
}

// Under a Chinese documents folder: the path must not go through the C locale.
std::string LanguageFolderPath() { return corvane::test::TestRoot() + "/文档/lang/"; }

// A language folder of this test with the given files (name -> content).
std::wstring LanguageFolder(const std::vector<std::pair<std::string, std::string>>& files) {
  const std::string folder = LanguageFolderPath();
  fs::create_directories(folder);
  for (const auto& [name, content] : files) {
    std::ofstream(folder + name) << content;
  }
  return CommonUtils::Utf8ToWide(folder);
}

const char kEnglish[] = "[General]\ncorvane_update_title=Update\nempty_text=\n";
const char kGerman[] = "[General]\ncorvane_update_title=Aktualisierung\n";

// The language files as the build installs them beside the programs.
std::wstring ShippedLanguageFolder() { return CommonUtils::Utf8ToWide(CORVANE_BINARY_DIR "/bin/lang/"); }

// Every language id that has a file of its own, with that file's name, from the table itself.
std::map<uint16_t, std::wstring> LanguageIdsWithOwnFile() {
  std::map<uint16_t, std::wstring> ids;
  for (uint32_t id = 0; id <= 0xFFFF; ++id) {
    const std::wstring name = LanguageFileNameForLangId(static_cast<uint16_t>(id));
    if (name != kEnglishLanguageFile) {
      ids.emplace(static_cast<uint16_t>(id), name);
    }
  }
  return ids;
}

struct SourceKeys {
  std::set<std::wstring> keys;
  std::vector<std::string> unreadableCalls;  // a key that is no literal cannot be checked
};

// The keys the programs read from the language files, taken from the calls in the non-test
// sources, so that a text added there without its translations fails the tests.
SourceKeys KeysReadBySources() {
  // The main program's reader and the service's.
  constexpr const char* kReader[] = {"getStringWithKey(", "GetString("};
  SourceKeys found;
  std::error_code error;
  for (fs::recursive_directory_iterator it(CORVANE_SOURCE_DIR, error), end; !error && it != end;
       it.increment(error)) {
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    std::error_code typeError;
    if (it->is_directory(typeError)) {
      if (name[0] == '.' || name == "tests" || name == "bench" || fs::exists(path / "CMakeCache.txt", typeError)) {
        it.disable_recursion_pending();
      }
      continue;
    }
    if (path.extension() != ".cpp" && path.extension() != ".h") {
      continue;
    }
    const uintmax_t size = it->file_size(typeError);
    if (typeError) {
      ADD_FAILURE() << path.string() << ": " << typeError.message();
      continue;
    }
    std::string text(size, '\0');
    std::ifstream(path, std::ios::binary).read(text.data(), static_cast<std::streamsize>(text.size()));
    for (const char* reader : kReader) {
      for (size_t at = text.find(reader); at != std::string::npos; at = text.find(reader, at + 1)) {
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) {
          continue;  // another function whose name ends like the reader's
        }
        const size_t argument = text.find_first_not_of(" \t\r\n", at + std::strlen(reader));
        if (argument == std::string::npos || text.compare(argument, 6, "const ") == 0) {
          continue;  // the reader's own declaration and definition
        }
        const size_t close =
            text.compare(argument, 2, "L\"") == 0 ? text.find('"', argument + 2) : std::string::npos;
        if (close == std::string::npos) {
          found.unreadableCalls.push_back(path.string() + ": " + text.substr(at, 60));
          continue;
        }
        found.keys.insert(CommonUtils::Utf8ToWide(text.substr(argument + 2, close - argument - 2)));
      }
    }
  }
  EXPECT_FALSE(error) << error.message();
  return found;
}

// The texts a file lacks: missing or empty keys.
std::vector<std::string> MissingTexts(const std::wstring& file, const std::set<std::wstring>& keys) {
  std::vector<std::string> missing;
  for (const std::wstring& key : keys) {
    std::wstring text;
    if (!ReadIniString(file, L"General", key, text) || text.empty()) {
      missing.push_back(CommonUtils::WideToUtf8(key));
    }
  }
  return missing;
}

}  // namespace

TEST(LanguageResourcesTest, LanguageIdsChooseTheirFiles) {
  const std::pair<uint16_t, const wchar_t*> cases[] = {
      {0x0C07, L"lang_DE"}, {0x0407, L"lang_EN"}, {0x0804, L"lang_CH"}, {0x0404, L"lang_TW"},
      {0x0C04, L"lang_TW"}, {0x101A, L"lang_HR"}, {0x041A, L"lang_EN"}, {0x1401, L"lang_AR"},
      {0x0401, L"lang_EN"}, {0x2C0A, L"lang_ES"}, {0x0C0A, L"lang_EN"}, {0x0419, L"lang_RUS"},
      {0x781A, L"lang_BS"}, {0x0409, L"lang_EN"},
  };
  for (const auto& [id, file] : cases) {
    EXPECT_EQ(LanguageFileNameForLangId(id), file) << std::hex << id;
  }
}

TEST(LanguageResourcesTest, UserLanguagePicksItsFile) {
  const std::wstring folder = LanguageFolder({{"lang_EN.ini", kEnglish}, {"lang_DE.ini", kGerman}});
  corvane::test::MessageBoxRecorder recorder;
  struct Case {
    const char* locale;
    const wchar_t* text;
  };
  for (const Case& c : {Case{"de_AT.UTF-8", L"Aktualisierung"}, Case{"de_DE.UTF-8", L"Update"},
                        Case{"fr_FR.UTF-8", L"Update"}}) {
    SetUserLanguage(c.locale);
    ResourceBundle bundle(folder);
    bundle.Init();
    EXPECT_EQ(bundle.getStringWithKey(L"corvane_update_title"), c.text) << c.locale;
  }
  EXPECT_TRUE(recorder.boxes.empty());
}

TEST(LanguageResourcesTest, MissingLanguageFileTellsTheUserAndGivesUnknown) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    const char* locale;
  };
  const Case cases[] = {
      {"only English on a Chinese system", {{"lang_EN.ini", kEnglish}}, "zh_CN.UTF-8"},
      {"file name in other letter case", {{"LANG_DE.INI", kGerman}, {"lang_EN.ini", kEnglish}}, "de_AT.UTF-8"},
      {"no folder at all", {}, "en_US.UTF-8"},
  };
  for (const Case& c : cases) {
    fs::remove_all(LanguageFolderPath());
    const std::wstring folder = c.files.empty() ? CommonUtils::Utf8ToWide(LanguageFolderPath()) : LanguageFolder(c.files);
    SetUserLanguage(c.locale);
    corvane::test::MessageBoxRecorder recorder;
    ResourceBundle bundle(folder);
    bundle.Init();
    ASSERT_EQ(recorder.boxes.size(), 1u) << c.name;
    EXPECT_EQ(recorder.boxes[0].first, L"language ini can not find or file error") << c.name;
    EXPECT_EQ(recorder.boxes[0].second, L"") << c.name;
    EXPECT_EQ(bundle.getStringWithKey(L"corvane_update_title"), L"UNKNOWN") << c.name;
  }
}

TEST(LanguageResourcesTest, MissingOrEmptyTextsGiveUnknown) {
  SetUserLanguage("en_US.UTF-8");
  ResourceBundle bundle(LanguageFolder({{"lang_EN.ini", kEnglish}}));
  bundle.Init();
  EXPECT_EQ(bundle.getStringWithKey(L"empty_text"), L"UNKNOWN");
  EXPECT_EQ(bundle.getStringWithKey(L"no_such_key"), L"UNKNOWN");
  EXPECT_EQ(bundle.getStringWithKey(L"CORVANE_UPDATE_TITLE"), L"Update");
}

TEST(LanguageResourcesTest, ShippedEnglishFileHasTheProgramsTexts) {
  SetUserLanguage("en_GB.UTF-8");
  corvane::test::MessageBoxRecorder recorder;
  ResourceBundle bundle(ShippedLanguageFolder());
  bundle.Init();
  EXPECT_TRUE(recorder.boxes.empty());
  for (const wchar_t* key : {L"corvane_multiuser_title", L"corvane_multiuser_content", L"corvane_update_title",
                             L"corvane_update_confirm"}) {
    EXPECT_NE(bundle.getStringWithKey(key), L"UNKNOWN") << CommonUtils::WideToUtf8(key);
  }
}

TEST(LanguageResourcesTest, EveryShippedFileHoldsEveryTextTheProgramsRead) {
  const SourceKeys sources = KeysReadBySources();
  EXPECT_EQ(sources.unreadableCalls, std::vector<std::string>());
  ASSERT_TRUE(sources.keys.count(L"corvane_update_title")) << "the key scan finds nothing";
  std::set<std::wstring> names = {kEnglishLanguageFile};
  for (const auto& [id, name] : LanguageIdsWithOwnFile()) {
    names.insert(name);
  }
  for (const std::wstring& name : names) {
    EXPECT_EQ(MissingTexts(ShippedLanguageFolder() + name + L".ini", sources.keys), std::vector<std::string>())
        << CommonUtils::WideToUtf8(name);
  }
}

TEST(LanguageResourcesTest, EveryLanguageOfTheTableReadsItsOwnFile) {
  // A locale for each language id of the table, and one for all the others.
  const char* const locales[] = {
      "en_US.UTF-8", "bg_BG.UTF-8", "zh_TW.UTF-8", "zh_HK.UTF-8", "cs_CZ.UTF-8", "el_GR.UTF-8", "hu_HU.UTF-8",
      "it_IT.UTF-8", "pl_PL.UTF-8", "pt_BR.UTF-8", "ro_RO.UTF-8", "ru_RU.UTF-8", "sk_SK.UTF-8", "tr_TR.UTF-8",
      "uk_UA.UTF-8", "sl_SI.UTF-8", "et_EE.UTF-8", "lv_LV.UTF-8", "lt_LT.UTF-8", "kk_KZ.UTF-8", "zh_CN.UTF-8",
      "de_AT.UTF-8", "hr_BA.UTF-8", "ar_DZ.UTF-8", "es_AR.UTF-8", "bs.UTF-8",
  };
  const std::set<std::wstring> keys = KeysReadBySources().keys;
  std::map<uint16_t, std::wstring> covered;
  for (const char* locale : locales) {
    SetUserLanguage(locale);
    const uint16_t id = platform::GetUserDefaultLangID();
    const std::wstring name = LanguageFileNameForLangId(id);
    if (name != kEnglishLanguageFile) {
      covered.emplace(id, name);
    }
    corvane::test::MessageBoxRecorder recorder;
    corvane::test::LogCapture log;
    ResourceBundle bundle(ShippedLanguageFolder());
    bundle.Init();
    EXPECT_TRUE(recorder.boxes.empty()) << locale;
    for (const std::wstring& key : keys) {
      std::wstring own;
      ReadIniString(ShippedLanguageFolder() + name + L".ini", L"General", key, own);
      EXPECT_NE(own, L"") << locale << " " << CommonUtils::WideToUtf8(key);
      EXPECT_EQ(bundle.getStringWithKey(key), own) << locale << " " << CommonUtils::WideToUtf8(key);
    }
    EXPECT_FALSE(log.Contains("Can't find string")) << locale;
  }
  EXPECT_EQ(covered, LanguageIdsWithOwnFile());
}

TEST(LanguageResourcesTest, TextsMissingFromTheChosenFileComeFromEnglish) {
  const std::wstring folder = LanguageFolder(
      {{"lang_EN.ini", "[General]\ncorvane_update_title=Update\ncorvane_update_confirm=Install it now?\n"
                       "corvane_multiuser_title=Already running\n"},
       {"lang_CH.ini", "[General]\ncorvane_update_title=更新\ncorvane_update_confirm=\n"}});
  SetUserLanguage("zh_CN.UTF-8");
  corvane::test::MessageBoxRecorder recorder;
  ResourceBundle bundle(folder);
  bundle.Init();
  EXPECT_TRUE(recorder.boxes.empty());
  const std::string chinese = LanguageFolderPath() + "lang_CH.ini";
  const std::string english = LanguageFolderPath() + "lang_EN.ini";
  struct Case {
    const char* key;
    const wchar_t* text;
    std::vector<std::string> filesWithout;  // each logs a warning, in this order
  };
  const Case cases[] = {
      {"corvane_update_title", L"更新", {}},
      {"corvane_update_confirm", L"Install it now?", {chinese}},  // empty in Chinese
      {"corvane_multiuser_title", L"Already running", {chinese}},
      {"no_install_video_driver", L"UNKNOWN", {chinese, english}},
  };
  for (const Case& c : cases) {
    corvane::test::LogCapture log;
    EXPECT_EQ(bundle.getStringWithKey(CommonUtils::Utf8ToWide(c.key)), c.text) << c.key;
    std::vector<std::string> warnings;
    for (const std::string& line : log.Lines()) {
      if (line.find("Can't find string ") != std::string::npos) {
        warnings.push_back(line.substr(line.find("Can't find string ")));
      }
    }
    std::vector<std::string> expected;
    for (const std::string& file : c.filesWithout) {
      expected.push_back(std::string("Can't find string ") + c.key + " in " + file);
    }
    EXPECT_EQ(warnings, expected) << c.key;
  }
}

TEST(LanguageResourcesTest, SystemLanguageNames) {
  const std::pair<const char*, const wchar_t*> cases[] = {
      {"zh_TW.UTF-8", L"Chinesetr"}, {"zh_HK.UTF-8", L"Chinesetr"}, {"zh_CN.UTF-8", L"Chinese"},
      {"zh_SG.UTF-8", L"English"},   {"de_DE.UTF-8", L"English"},
  };
  for (const auto& [locale, name] : cases) {
    SetUserLanguage(locale);
    EXPECT_EQ(LanguageManager::GetSystemLanguageName(), name) << locale;
  }
}

// The program's and Qt's translations built beside the programs are installed and switched.
TEST(LanguageResourcesTest, LanguageManagerInstallsAndStoresTheLanguage) {
  int argc = 1;
  char name[] = "corvane_core_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  SetUserLanguage("zh_TW.UTF-8");
  ApplicationSetting* settings = Singleton<ApplicationSetting>::Instance();
  settings->Init();
  ASSERT_EQ(settings->GetQtLang(), L"");

  LanguageManager manager(QString::fromUtf8(CORVANE_BINARY_DIR "/bin"));
  manager.Init();
  EXPECT_EQ(manager.GetLanguageType(), LanguageManager::kChineseTraditional);
  EXPECT_EQ(settings->GetQtLang(), L"Chinesetr");
  EXPECT_EQ(QCoreApplication::translate("CorvaneFrame", "TrayMenu_Exit"), QString::fromUtf8("結束"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("取消"));

  manager.SetLanguage(LanguageManager::kChinese);
  EXPECT_EQ(QCoreApplication::translate("CorvaneFrame", "TrayMenu_Exit"), QString::fromUtf8("退出"));
  EXPECT_EQ(settings->GetQtLang(), L"Chinese");

  manager.SetLanguage(LanguageManager::kEnglish);
  EXPECT_EQ(QCoreApplication::translate("CorvaneFrame", "TrayMenu_Exit"), QString::fromUtf8("Exit"));
  EXPECT_EQ(QCoreApplication::translate("BubbleDialog", "ScanQRCodeTips").contains("\"Scan connection\""), true);

  std::wstring stored;
  ASSERT_TRUE(ReadIniString(settings->GetQRCodeFilePath().substr(0, settings->GetQRCodeFilePath().rfind(L'/')) +
                                L"/config.ini",
                            L"GENERAL", L"QtLang", stored));
  EXPECT_EQ(stored, L"English");
}

TEST(LanguageResourcesTest, MissingTranslationFilesLeaveSourceTexts) {
  int argc = 1;
  char name[] = "corvane_core_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  Singleton<ApplicationSetting>::Instance()->Init();
  LanguageManager manager(QString::fromStdString(corvane::test::TestRoot() + "/none"));
  manager.SetLanguage(LanguageManager::kChinese);
  EXPECT_EQ(manager.GetLanguageType(), LanguageManager::kChinese);
  EXPECT_EQ(QCoreApplication::translate("CorvaneFrame", "TrayMenu_Exit"), QString::fromUtf8("TrayMenu_Exit"));
}
