#include "core/settings/IniAccess.h"

#include <cerrno>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "core/settings/SettingsPaths.h"
#include "core/utils/CommonUtils.h"
#include "platform/ini/IniFile.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"

namespace {

constexpr size_t kMaxValueLength = 5120 - 1;  // the profile functions' buffer less its NUL
constexpr int kMissing = -1;

std::string ResolvedPath(const std::wstring& file) {
  return CommonUtils::WideToUtf8(ResolveExeRelativePath(file));
}

// GetPrivateProfileInt's reading: blanks, an optional sign, then decimal digits up to the first
// other character.
int ParseProfileInt(const std::wstring& text) {
  size_t at = 0;
  while (at < text.size() && std::iswspace(text[at])) {
    ++at;
  }
  bool negative = false;
  if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) {
    negative = text[at] == L'-';
    ++at;
  }
  unsigned int number = 0;  // wraps like the 32-bit original on overlong input
  for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
    number = number * 10u + static_cast<unsigned int>(text[at] - L'0');
  }
  return static_cast<int>(negative ? 0u - number : number);
}

// The file's path with its missing folders made; empty when they cannot be.
std::string PathWithFolder(const std::wstring& file) {
  const std::filesystem::path path(ResolvedPath(file));
  if (path.has_parent_path() && !PathExistsA(path.parent_path().string())) {
    if (!platform::KnownFolders::EnsureDirectory(path.parent_path().string())) {
      CLOG(WARNING) << "cannot create the folder of " << path.string() << ", errno " << errno;
      return std::string();
    }
  }
  return path.string();
}

}  // namespace

bool ReadIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                   std::wstring& value) {
  const std::string path = ResolvedPath(file);
  if (!PathExistsA(path)) {
    return false;
  }
  std::string text;
  if (!platform::IniFile::ReadString(path, CommonUtils::WideToUtf8(section), CommonUtils::WideToUtf8(key), text)) {
    return false;
  }
  value = CommonUtils::Utf8ToWide(text);
  if (value.size() > kMaxValueLength) {
    value.resize(kMaxValueLength);
  }
  return true;
}

bool ReadIniInt(const std::wstring& file, const std::wstring& section, const std::wstring& key, int& value) {
  std::wstring text;
  if (!ReadIniString(file, section, key, text) || text.empty()) {
    return false;
  }
  const int number = ParseProfileInt(text);
  if (number == kMissing) {
    return false;
  }
  value = number;
  return true;
}

bool WriteIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value) {
  const std::string path = PathWithFolder(file);
  return !path.empty() && platform::IniFile::WriteString(path, CommonUtils::WideToUtf8(section),
                                                         CommonUtils::WideToUtf8(key), CommonUtils::WideToUtf8(value),
                                                         0600);
}

bool WriteIniSecret(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value) {
  const std::string path = PathWithFolder(file);
  return !path.empty() && platform::IniFile::WriteSecretString(path, CommonUtils::WideToUtf8(section),
                                                               CommonUtils::WideToUtf8(key),
                                                               CommonUtils::WideToUtf8(value));
}

bool WriteIniInt(const std::wstring& file, const std::wstring& section, const std::wstring& key, int value) {
  return WriteIniString(file, section, key, std::to_wstring(value));
}
