#include "service/lang/ServiceLanguageStrings.h"

#include "core/lang/LanguageFiles.h"
#include "core/settings/SettingsPaths.h"
#include "core/utils/CommonUtils.h"
#include "platform/locale/UserLanguage.h"
#include "platform/log/Log.h"
#include "platform/msgbox/MessageBox.h"
#include "service/lang/ReadIniValue.h"

namespace {

constexpr wchar_t kUnknownText[] = L"UNKNOWN";
constexpr size_t kMaxLanguageName = 260 - 1;  // the configured name's buffer less its NUL

// A name that could be taken for a file's path is no language name.
bool IsLanguageName(const std::wstring& name) {
  return name.size() <= kMaxLanguageName && name.find_first_of(L"/\\") == std::wstring::npos &&
         name.find(L'\0') == std::wstring::npos;
}

}  // namespace

ServiceLanguageStrings* ServiceLanguageStrings::Instance() {
  static ServiceLanguageStrings* const strings = new ServiceLanguageStrings();
  return strings;
}

ServiceLanguageStrings::ServiceLanguageStrings()
    : ServiceLanguageStrings(CommonUtils::Utf8ToWide(CommonUtils::GetModuleDirectory()) + L"/lang/",
                             GetConfigDirectoryW() + L"/config.ini") {}

ServiceLanguageStrings::ServiceLanguageStrings(std::wstring languageFolder, std::wstring configFile)
    : languageFolder_(std::move(languageFolder)), configFile_(std::move(configFile)) {}

void ServiceLanguageStrings::SelectLanguageFile() {
  const std::wstring name = ReadConfiguredLanguage();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    languageFiles_ = ScanLanguageFiles(languageFolder_);
    const auto found = languageFiles_.find(name);
    if (found != languageFiles_.end()) {
      languageFile_ = found->second;
      CLOG(INFO) << "language file " << CommonUtils::WideToUtf8(languageFile_);
      return;
    }
  }
  CLOG(WARNING) << "no language file " << CommonUtils::WideToUtf8(name) << " in "
                << CommonUtils::WideToUtf8(languageFolder_);
  platform::MessageBoxW(L"language ini can not find or file error", L"");
}

std::wstring ServiceLanguageStrings::GetString(const std::wstring& key) {
  std::wstring file;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    file = languageFile_;
  }
  const std::optional<std::wstring> text = file.empty() ? std::nullopt : ReadIniValue(file, L"General", key);
  if (!text || text->empty()) {
    CLOG(WARNING) << "Can't find string " << CommonUtils::WideToUtf8(key) << " in " << CommonUtils::WideToUtf8(file);
    return kUnknownText;
  }
  return *text;
}

std::wstring ServiceLanguageStrings::ReadConfiguredLanguage() const {
  const std::wstring name = ReadIniValue(configFile_, L"GENERAL", L"Lang").value_or(std::wstring());
  if (!name.empty() && IsLanguageName(name)) {
    return name;
  }
  if (!name.empty()) {
    CLOG(WARNING) << "Lang of " << CommonUtils::WideToUtf8(configFile_) << " names no language file ("
                  << name.size() << " characters); the user's language is taken";
  }
  return LanguageFileNameForLangId(platform::GetUserDefaultLangID());
}
