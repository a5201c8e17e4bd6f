#include "core/utils/CommonUtils.h"

#include "platform/text/TextCodec.h"

namespace CommonUtils {
namespace {

// These conversions end at the first NUL, as the C strings they stood for did.
std::string_view UpToNul(const std::string& text) { return std::string_view(text.c_str()); }
std::wstring_view UpToNul(const std::wstring& text) { return std::wstring_view(text.c_str()); }

}  // namespace

bool ConvertWideToUtf8(const std::wstring& source, std::string& out) {
  out = platform::TextCodec::WideToUtf8(UpToNul(source));
  return true;
}

bool ConvertUtf8ToWide(const std::string& source, std::wstring& out) {
  out = platform::TextCodec::Utf8ToWide(UpToNul(source));
  return true;
}

// The "ANSI code page" of this system is UTF-8.
bool ConvertWideToAnsi(const std::wstring& source, std::string& out) { return ConvertWideToUtf8(source, out); }
bool ConvertAnsiToWide(const std::string& source, std::wstring& out) { return ConvertUtf8ToWide(source, out); }

std::string WideToUtf8(const std::wstring& text) { return platform::TextCodec::WideToUtf8(UpToNul(text)); }

std::wstring Utf8ToWide(const std::string& text) { return platform::TextCodec::Utf8ToWide(UpToNul(text)); }

std::string WideToAnsi(const std::wstring& text) { return WideToUtf8(text); }

std::wstring AnsiToWide(const std::string& text) { return Utf8ToWide(text); }

}  // namespace CommonUtils
