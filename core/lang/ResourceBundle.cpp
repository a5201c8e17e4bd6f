#include "core/lang/ResourceBundle.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

#include "core/lang/LanguageFiles.h"
#include "core/settings/IniAccess.h"
#include "core/settings/SettingsPaths.h"
#include "core/utils/CommonUtils.h"
#include "platform/locale/UserLanguage.h"
#include "platform/log/Log.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/text/TextCodec.h"

namespace fs = std::filesystem;

namespace {

constexpr wchar_t kUnknown[] = L"UNKNOWN";
constexpr wchar_t kSection[] = L"General";

std::wstring DefaultLanguageFolder() {
  return CommonUtils::Utf8ToWide(CommonUtils::GetModuleDirectory()) + L"/lang/";
}

// "lang*.ini" as the Windows file search matches it: without regard to letter case.
bool MatchesLanguagePattern(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.size() >= 8 && lower.compare(0, 4, "lang") == 0 && lower.compare(lower.size() - 4, 4, ".ini") == 0;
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
    ScanLanguageFolder();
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

void ResourceBundle::ScanLanguageFolder() {
  languageFiles_.clear();
  // Sorted, so the first of two files with the same key is always the same one.
  std::set<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(platform::TextCodec::WideToPath(languageFolder_), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code typeError;
    if (MatchesLanguagePattern(name) && !it->is_directory(typeError)) {
      names.insert(name);
    }
  }
  if (error) {
    CLOG(WARNING) << "cannot list " << CommonUtils::WideToUtf8(languageFolder_) << ": " << error.message();
  }
  for (const std::string& name : names) {
    std::wstring key = CommonUtils::Utf8ToWide(name);
    const size_t extension = key.find(L".ini");  // as written: "LANG_DE.INI" keeps its whole name
    if (extension != std::wstring::npos) {
      key.erase(extension, 4);
    }
    languageFiles_.emplace(key, languageFolder_ + CommonUtils::Utf8ToWide(name));
  }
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
