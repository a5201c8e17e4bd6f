#pragma once

#include <cstddef>
#include <string>

// The 512-byte text fields of the library's records.
class RecordText {
 public:
  static constexpr std::size_t kFieldSize = 512;

  // The field's text up to its NUL, or all 512 bytes when it has none; never reads past them.
  static std::string Read(const char (&field)[kFieldSize]);

  // Stores `text` with its NUL, cut at a character boundary when longer than 511 bytes.
  static void Write(const std::string& text, char (&field)[kFieldSize]);
};
