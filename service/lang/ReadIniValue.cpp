#include "service/lang/ReadIniValue.h"

#include "core/settings/IniAccess.h"

std::optional<std::wstring> ReadIniValue(const std::wstring& file, const std::wstring& section,
                                         const std::wstring& key) {
  std::wstring value;
  if (!ReadIniString(file, section, key, value)) {
    return std::nullopt;
  }
  return value;
}
