#include "libs/camera/RecordText.h"

#include <algorithm>
#include <cstring>

std::string RecordText::Read(const char (&field)[kFieldSize]) { return std::string(field, strnlen(field, kFieldSize)); }

void RecordText::Write(const std::string& text, char (&field)[kFieldSize]) {
  std::size_t length = std::min(text.size(), kFieldSize - 1);
  // Never end inside a UTF-8 sequence: step back over its continuation bytes.
  if (length < text.size()) {
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::memset(field, 0, kFieldSize);
  std::memcpy(field, text.data(), length);
}
