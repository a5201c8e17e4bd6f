#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Turns names that come from outside (a phone, a peer program) into paths without letting them
// leave their root folder. Stateless; any thread.
class SafePath {
 public:
  // A single plain path element: not empty, not "." or "..", no '/', '\\' or NUL, and so never
  // absolute.
  static bool IsPlainName(const std::string& name);

  // `root` followed by `names` (each one element), when every name is plain and the resolved
  // result (symbolic links followed as far as they exist) lies inside the resolved root.
  // False, with `out` left empty, otherwise.
  static bool Join(const std::filesystem::path& root, const std::vector<std::string>& names,
                   std::filesystem::path& out);
  static bool Join(const std::filesystem::path& root, const std::string& name, std::filesystem::path& out);
};

}  // namespace platform
