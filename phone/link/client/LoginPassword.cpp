#include "phone/link/client/LoginPassword.h"

#include <cstddef>

#include "core/utils/CommonUtils.h"

bool PasswordMatches(const std::wstring& expected, const std::string& givenUtf8) {
  // Bytes, not converted text: a conversion could make different texts equal (a zero byte, a
  // byte that is not UTF-8).
  const std::string wanted = CommonUtils::WideToUtf8(expected);
  // Walk the expected text whatever the given length, so the time does not tell where they part.
  std::size_t difference = wanted.size() ^ givenUtf8.size();
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const unsigned char other = i < givenUtf8.size() ? static_cast<unsigned char>(givenUtf8[i]) : 0;
    difference |= static_cast<unsigned char>(wanted[i]) ^ other;
  }
  return difference == 0;
}
