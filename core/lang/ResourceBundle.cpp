#include "core/lang/ResourceBundle.h"

#include "core/lang/LanguageFiles.h"
#include "core/settings/IniAccess.h"
#include "core/settings/SettingsPaths.h"
#include "core/utils/CommonUtils.h"
#include "platform/locale/UserLanguage.h"
#include "platform/log/Log.h"
#include "platform/msgbox/MessageBox.h"

namespace {

constexpr wchar_t kUnknown[] = L"UNKNOWN";
constexpr wchar_t kSection[] = L"General";

std::wstring DefaultLanguageFolder() {
  return CommonUtils::Utf8ToWide(CommonUtils::GetModuleDirectory()) + L"/lang/";
}

}  // namespace

ResourceBundle* ResourceBundle::Instance() {
  static ResourceBundle* const bundle = new ResourceBundle();
  return bundle;
}

ResourceBundle::ResourceBundle() : ResourceBundle(DefaultLanguageFolder()) {}

ResourceBundle::ResourceBundle(std::wstring languageFolder) : languageFolder_(std::move(languageFolder)) {
  GetConfigDirectoryW();  // makes the per-user configuration folder when it is missing
}

void ResourceBundle::Init() {
  const std::wstring wanted = LanguageFileNameForLangId(platform::GetUserDefaultLangID());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    languageFiles_ = ScanLanguageFiles(languageFolder_);
    const auto english = languageFiles_.find(kEnglishLanguageFile);
    englishFile_ = english != languageFiles_.end() ? english->second : std::wstring();
    const auto found = languageFiles_.find(wanted);
    if (found != languageFiles_.end()) {
      languageFile_ = found->second;
      CLOG(INFO) << "language file " << CommonUtils::WideToUtf8(languageFile_);
      return;
    }
    languageFile_.clear();
  }
  CLOG(WARNING) << "no language file " << CommonUtils::WideToUtf8(wanted) << " in "
                << CommonUtils::WideToUtf8(languageFolder_);
  platform::MessageBoxW(L"language ini can not find or file error", L"");
}

std::wstring ResourceBundle::getStringWithKey(const std::wstring& key) {
  std::wstring file;
  std::wstring englishFile;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    file = languageFile_;
    englishFile = englishFile_;
  }
  std::wstring text;
  // False, with a warning, when the file or the key is missing or the text is empty.
  const auto read = [&key, &text](const std::wstring& from) {
    if (from.empty() || !ReadIniString(from, kSection, key, text) || text.empty()) {
      CLOG(WARNING) << "Can't find string " << CommonUtils::WideToUtf8(key) << " in " << CommonUtils::WideToUtf8(from);
      return false;
    }
    return true;
  };
  if (read(file)) {
    return text;
  }
  // A text not yet translated into the user's language is still better read in English.
  if (!file.empty() && !englishFile.empty() && englishFile != file && read(englishFile)) {
    return text;
  }
  return kUnknown;
}
