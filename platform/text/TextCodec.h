#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The program's one conversion between its text forms: UTF-8 in std::string, wide text with one
// code point per wchar_t, UTF-16 in char16_t, Latin-1, and std::filesystem::path (whose native
// form here is UTF-8 bytes). It never consults the process locale - std::filesystem's own wide
// conversions go through the C locale and throw for any non-ASCII character - and never throws.
// Stateless; any thread.
class TextCodec {
 public:
  // Text: an invalid UTF-8 sequence, an unpaired surrogate or a value past U+10FFFF becomes
  // U+FFFD; everything else, NUL included, converts exactly.
  static std::string WideToUtf8(std::wstring_view text);
  static std::wstring Utf8ToWide(std::string_view text);
  static std::string Utf16ToUtf8(std::u16string_view text);
  static std::u16string Utf8ToUtf16(std::string_view text);
  // Each byte is the code point of the same value (ISO 8859-1, X11's STRING).
  static std::string Latin1ToUtf8(std::string_view text);

  // Paths: exact or refused. A name that cannot be represented exactly (invalid UTF-8, a
  // surrogate half or a value past U+10FFFF, an embedded NUL) is refused with a log line and the
  // result is empty: a replacement character would point at another file.
  static std::filesystem::path Utf8ToPath(std::string_view text);
  static std::filesystem::path WideToPath(std::wstring_view text);
  static std::string PathToUtf8(const std::filesystem::path& path);
  static std::wstring PathToWide(const std::filesystem::path& path);
};

}  // namespace platform
