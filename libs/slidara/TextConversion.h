#pragma once

#include <string>

// UTF-8 (the library's narrow text) to and from the automation's UTF-16. Text that does not
// convert becomes an empty string.
class TextConversion {
 public:
  static std::string Utf16ToUtf8(const std::u16string& text);
  static std::u16string Utf8ToUtf16(const std::string& text);
};
