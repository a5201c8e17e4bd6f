#include "core/lang/LanguageFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"
#include "platform/text/TextCodec.h"

namespace {

// "lang*.ini" as the Windows file search matches it: without regard to letter case.
bool MatchesLanguagePattern(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.size() >= 8 && lower.compare(0, 4, "lang") == 0 && lower.compare(lower.size() - 4, 4, ".ini") == 0;
}

}  // namespace

std::wstring LanguageFileNameForLangId(uint16_t langId) {
  // Some languages have a file only for one country's id (German only for Austria, Spanish only
  // for Argentina, ...): the files were made for those markets.
  static const std::map<uint16_t, const wchar_t*> files = {
      {0x0402, L"lang_BG"}, {0x0404, L"lang_TW"}, {0x0C04, L"lang_TW"}, {0x0405, L"lang_CZ"},
      {0x0408, L"lang_EL"}, {0x040E, L"lang_HU"}, {0x0410, L"lang_IT"}, {0x0415, L"lang_PL"},
      {0x0416, L"lang_PT"}, {0x0418, L"lang_RO"}, {0x0419, L"lang_RUS"}, {0x041B, L"lang_SK"},
      {0x041F, L"lang_TR"}, {0x0422, L"lang_UA"}, {0x0424, L"lang_SI"}, {0x0425, L"lang_EE"},
      {0x0426, L"lang_LV"}, {0x0427, L"lang_LT"}, {0x043F, L"lang_KK"}, {0x0804, L"lang_CH"},
      {0x0C07, L"lang_DE"}, {0x101A, L"lang_HR"}, {0x1401, L"lang_AR"}, {0x2C0A, L"lang_ES"},
      {0x781A, L"lang_BS"},
  };
  const auto found = files.find(langId);
  return found != files.end() ? found->second : kEnglishLanguageFile;
}

std::map<std::wstring, std::wstring> ScanLanguageFiles(const std::wstring& folder) {
  // Sorted, so the first of two files with the same key is always the same one.
  std::set<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(platform::TextCodec::WideToPath(folder), error), end;
       !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code typeError;
    if (MatchesLanguagePattern(name) && !it->is_directory(typeError)) {
      names.insert(name);
    }
  }
  if (error) {
    CLOG(WARNING) << "cannot list " << CommonUtils::WideToUtf8(folder) << ": " << error.message();
  }
  std::map<std::wstring, std::wstring> files;
  for (const std::string& name : names) {
    std::wstring key = CommonUtils::Utf8ToWide(name);
    const size_t extension = key.find(L".ini");  // as written: "LANG_DE.INI" keeps its whole name
    if (extension != std::wstring::npos) {
      key.erase(extension, 4);
    }
    files.emplace(key, folder + CommonUtils::Utf8ToWide(name));
  }
  return files;
}
