#include "phone/client/LoginPassword.h"

#include <cstddef>

#include "core/utils/CommonUtils.h"

bool PasswordMatches(const std::wstring& expected, const std::string& givenUtf8) {
  const std::wstring given = CommonUtils::Utf8ToWide(givenUtf8);
  // Walk the expected text whatever the given length, so the time does not tell where they part.
  unsigned long difference = expected.size() ^ given.size();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const wchar_t other = i < given.size() ? given[i] : L'\0';
    difference |= static_cast<unsigned long>(expected[i] ^ other);
  }
  return difference == 0;
}
