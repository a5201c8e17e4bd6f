#pragma once

#include <cstddef>
#include <string>

// The JSON form of the board-eye parameters: one object, a number member a key. Stateless; any
// thread.
class BoardEyeJson {
 public:
  // One member a line, in key order.
  static std::string Write(const char* const* keys, const double* values, std::size_t count);
  // Reads the keys into `values`. A member that is there but not a number, text that is no JSON
  // object, or (with `allRequired`) a missing key leaves every value 0; otherwise a missing key
  // reads as 0.
  static void Read(const std::string& text, const char* const* keys, double* values, std::size_t count,
                   bool allRequired);
  // The file's text up to its first zero byte; empty when it cannot be read.
  static std::string ReadFile(const std::wstring& path);
  // Writes the text to a temporary file beside `path` and renames it over `path`; false when it
  // cannot be written (the old file stays).
  static bool WriteFile(const std::wstring& path, const std::string& text);
};
