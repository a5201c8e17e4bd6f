#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/lang/LanguageFiles.h"
#include "core/lang/LanguageManager.h"
#include "core/lang/ResourceBundle.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/settings/IniAccess.h"
#include "core/utils/CommonUtils.h"
#include "platform/msgbox/MessageBox.h"
#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

void SetUserLanguage(const char* locale) {
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::setenv("LANG", locale, 1);
}

// A language folder of this test with the given files (name -> content).
std::wstring LanguageFolder(const std::vector<std::pair<std::string, std::string>>& files) {
  const std::string folder = corvane::test::TestRoot() + "/lang/";
  fs::create_directories(folder);
  for (const auto& [name, content] : files) {
    std::ofstream(folder + name) << content;
  }
  return CommonUtils::Utf8ToWide(folder);
}

// Records message boxes instead of showing them.
class MessageBoxRecorder {
 public:
  MessageBoxRecorder() {
    platform::SetMessageBoxPresenter([this](const std::wstring& text, const std::wstring& caption) {
      boxes.emplace_back(text, caption);
    });
  }
  ~MessageBoxRecorder() { platform::SetMessageBoxPresenter(nullptr); }
  std::vector<std::pair<std::wstring, std::wstring>> boxes;
};

const char kEnglish[] = "[General]\ncorvane_update_title=Update\nempty_text=\n";
const char kGerman[] = "[General]\ncorvane_update_title=Aktualisierung\n";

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
  MessageBoxRecorder recorder;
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
    fs::remove_all(corvane::test::TestRoot() + "/lang");
    const std::wstring folder =
        c.files.empty() ? CommonUtils::Utf8ToWide(corvane::test::TestRoot() + "/lang/") : LanguageFolder(c.files);
    SetUserLanguage(c.locale);
    MessageBoxRecorder recorder;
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
  MessageBoxRecorder recorder;
  ResourceBundle bundle(CommonUtils::Utf8ToWide(CORVANE_BINARY_DIR "/bin/lang/"));
  bundle.Init();
  EXPECT_TRUE(recorder.boxes.empty());
  for (const wchar_t* key : {L"corvane_multiuser_title", L"corvane_multiuser_content", L"corvane_update_title",
                             L"corvane_update_confirm"}) {
    EXPECT_NE(bundle.getStringWithKey(key), L"UNKNOWN") << CommonUtils::WideToUtf8(key);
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
