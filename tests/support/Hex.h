#pragma once

#include <string>

namespace corvane::test {

// Lower-case hexadecimal of bytes, as the fake peers of tests/fakes take and print them.
inline std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

}  // namespace corvane::test
