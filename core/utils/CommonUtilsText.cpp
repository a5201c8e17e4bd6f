#include "core/utils/CommonUtils.h"

#include <algorithm>

#include "platform/text/Utf8.h"

namespace CommonUtils {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Decodes one UTF-8 sequence at `i`; a malformed, overlong or truncated sequence gives U+FFFD
// and consumes one byte.
char32_t DecodeUtf8(const std::string& text, size_t end, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t extra = 0;
  char32_t c = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  if (i + extra >= end) {
    ++i;
    return kReplacement;
  }
  for (size_t k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  if (c < minimum || !IsScalarValue(c)) {
    ++i;
    return kReplacement;
  }
  i += extra + 1;
  return c;
}

size_t UpToNul(const std::string& text) { return std::min(text.size(), text.find('\0')); }
size_t UpToNul(const std::wstring& text) { return std::min(text.size(), text.find(L'\0')); }

}  // namespace

bool ConvertWideToUtf8(const std::wstring& source, std::string& out) {
  std::string result;
  const size_t end = UpToNul(source);
  result.reserve(end);
  for (size_t i = 0; i < end; ++i) {
    platform::AppendUtf8(static_cast<char32_t>(source[i]), result);
  }
  out = std::move(result);
  return true;
}

bool ConvertUtf8ToWide(const std::string& source, std::wstring& out) {
  std::wstring result;
  const size_t end = UpToNul(source);
  result.reserve(end);
  for (size_t i = 0; i < end;) {
    result += static_cast<wchar_t>(DecodeUtf8(source, end, i));
  }
  out = std::move(result);
  return true;
}

// The "ANSI code page" of this system is UTF-8.
bool ConvertWideToAnsi(const std::wstring& source, std::string& out) { return ConvertWideToUtf8(source, out); }
bool ConvertAnsiToWide(const std::string& source, std::wstring& out) { return ConvertUtf8ToWide(source, out); }

std::string WideToUtf8(const std::wstring& text) {
  std::string out;
  ConvertWideToUtf8(text, out);
  return out;
}

std::wstring Utf8ToWide(const std::string& text) {
  std::wstring out;
  ConvertUtf8ToWide(text, out);
  return out;
}

std::string WideToAnsi(const std::wstring& text) {
  std::string out;
  ConvertWideToAnsi(text, out);
  return out;
}

std::wstring AnsiToWide(const std::string& text) {
  std::wstring out;
  ConvertAnsiToWide(text, out);
  return out;
}

}  // namespace CommonUtils
