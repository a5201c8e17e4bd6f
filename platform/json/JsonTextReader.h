#pragma once

#include <json/json.h>

#include <cstddef>
#include <string>

// The one reader of JSON text that comes from outside the program: the phone, the local programs,
// the elevated service, files and servers. Bounds the text's size and nesting, and never throws.
// Any thread (each thread reads with a reader of its own).
class JsonTextReader {
 public:
  // Longer texts are refused unread.
  static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;
  // Deeper nesting is refused; the phone's own messages nest a few levels.
  static constexpr int kMaxDepth = 64;

  // The text parsed as JSON (comments allowed); false, with `value` null, when it is not JSON,
  // too long or too deep.
  static bool Parse(const char* begin, const char* end, Json::Value& value);
  static bool Parse(const std::string& text, Json::Value& value);
};
