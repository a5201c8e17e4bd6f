#include "platform/text/TextCodec.h"

#include "platform/log/Log.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// What the decoder gives for a sequence that is no UTF-8; no code point has this value.
constexpr char32_t kMalformed = 0xFFFFFFFF;

// Text is converted with every flaw replaced; a path name exactly or not at all.
enum class Fidelity { kReplace, kExact };

bool IsScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Exact: whether a path name may hold `c` as it is. Replace: always, with `c` made U+FFFD when it
// is no Unicode scalar value.
bool KeepCodePoint(char32_t& c, Fidelity fidelity) {
  if (fidelity == Fidelity::kExact) {
    return c != 0 && IsScalarValue(c);
  }
  if (!IsScalarValue(c)) {
    c = kReplacement;
  }
  return true;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes the sequence at `i`. A malformed, overlong, truncated or surrogate sequence gives
// kMalformed and consumes one byte, so that the bytes after it are read again.
char32_t DecodeUtf8(std::string_view text, size_t& i) {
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
    return kMalformed;
  }
  if (i + extra >= text.size()) {
    ++i;
    return kMalformed;
  }
  for (size_t k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return kMalformed;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  if (c < minimum || !IsScalarValue(c)) {
    ++i;
    return kMalformed;
  }
  i += extra + 1;
  return c;
}

bool WideToUtf8As(std::wstring_view text, Fidelity fidelity, std::string& out) {
  out.reserve(text.size());
  for (const wchar_t unit : text) {
    // wchar_t is signed here: a negative unit becomes a value far past U+10FFFF.
    char32_t c = static_cast<char32_t>(unit);
    if (!KeepCodePoint(c, fidelity)) {
      return false;
    }
    AppendUtf8(c, out);
  }
  return true;
}

bool Utf8ToWideAs(std::string_view text, Fidelity fidelity, std::wstring& out) {
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = DecodeUtf8(text, i);
    if (!KeepCodePoint(c, fidelity)) {
      return false;
    }
    out += static_cast<wchar_t>(c);
  }
  return true;
}

bool IsExactUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char32_t c = DecodeUtf8(text, i);
    if (!KeepCodePoint(c, Fidelity::kExact)) {
      return false;
    }
  }
  return true;
}

// Logged under the public conversion's name, which says what was refused.
void LogRefusedName(const char* conversion, size_t units) {
  LOG(WARNING) << "TextCodec::" << conversion << " refused a name of " << units
               << " units that is no exact Unicode text (a flawed sequence, a surrogate half, a value past "
                  "U+10FFFF or a NUL)";
}

}  // namespace

std::string TextCodec::WideToUtf8(std::wstring_view text) {
  std::string out;
  WideToUtf8As(text, Fidelity::kReplace, out);
  return out;
}

std::wstring TextCodec::Utf8ToWide(std::string_view text) {
  std::wstring out;
  Utf8ToWideAs(text, Fidelity::kReplace, out);
  return out;
}

std::string TextCodec::Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    KeepCodePoint(c, Fidelity::kReplace);
    AppendUtf8(c, out);
  }
  return out;
}

std::u16string TextCodec::Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = DecodeUtf8(text, i);
    KeepCodePoint(c, Fidelity::kReplace);
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string TextCodec::Latin1ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char byte : text) {
    AppendUtf8(static_cast<unsigned char>(byte), out);
  }
  return out;
}

fs::path TextCodec::Utf8ToPath(std::string_view text) {
  if (!IsExactUtf8(text)) {
    LogRefusedName("Utf8ToPath", text.size());
    return fs::path();
  }
  // The native form is UTF-8: the bytes are taken as they are, with no conversion.
  return fs::path(std::string(text));
}

fs::path TextCodec::WideToPath(std::wstring_view text) {
  std::string utf8;
  if (!WideToUtf8As(text, Fidelity::kExact, utf8)) {
    LogRefusedName("WideToPath", text.size());
    return fs::path();
  }
  return fs::path(std::move(utf8));
}

std::string TextCodec::PathToUtf8(const fs::path& path) {
  if (!IsExactUtf8(path.native())) {
    LogRefusedName("PathToUtf8", path.native().size());
    return std::string();
  }
  return path.native();
}

std::wstring TextCodec::PathToWide(const fs::path& path) {
  std::wstring wide;
  if (!Utf8ToWideAs(path.native(), Fidelity::kExact, wide)) {
    LogRefusedName("PathToWide", path.native().size());
    return std::wstring();
  }
  return wide;
}

}  // namespace platform
