#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

// A small INI file written whole: one section with its keys, made under a temporary name beside
// the target and renamed over it, so a reader sees the old record or the new one, never a mix.
// Any thread.
class IniRecord {
 public:
  using Fields = std::vector<std::pair<std::string, std::string>>;
  // The new file is readable by everyone (0644). False when it cannot be written.
  static bool Replace(const std::string& path, const std::string& section, const Fields& fields);
};

}  // namespace platform
