#pragma once

#include <string>

// Paths in the program's temporary folder. Safe from any thread.
class DirectoryUtils {
 public:
  // The path of `fileName` in the sub-folder `subFolder` of the program's folder in the per-user
  // temporary folder; the folders are created when missing. When the sub-folder cannot be made, the
  // file's path directly in the temporary folder. Both names must be single names (no separators,
  // no "." or ".."; the sub-folder may be empty): otherwise, or without a temporary folder, empty.
  static std::wstring CombineTempPath(const std::wstring& subFolder, const std::wstring& fileName);
};
