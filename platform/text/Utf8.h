#pragma once

#include <string>

namespace platform {

// Appends one code point to UTF-8 text; a surrogate half or a value past U+10FFFF becomes U+FFFD.
void AppendUtf8(char32_t codePoint, std::string& out);

}  // namespace platform
