#pragma once

#include <string>

// The rules of a recording's path: an existing file or folder, or a name that ends in ".avi"
// (either case) or in ".wmv" (w and m in either case, v lower case).
class RecordPath {
 public:
  // True for an existing file or folder; a trailing "/" is ignored.
  static bool Exists(const std::string& path);
  static bool HasVideoExtension(const std::string& path);
};
