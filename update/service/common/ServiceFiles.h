#pragma once

#include <string>
#include <vector>

// File and text helpers of the update service. Any thread; none throws.
class ServiceFiles {
 public:
  // Full paths of the folder's entries that are no folders, one level, in listing order; empty
  // when the folder is missing. A listing error is logged and ends the list with what was found.
  static std::vector<std::string> ListDirectoryFiles(const std::string& folder);
  // An absolute path unchanged; any other placed under the running program's folder.
  static std::string MakeAbsolutePath(const std::string& path);
  static bool PathExists(const std::string& path);
  // The file can be opened for reading.
  static bool FileExists(const std::string& path);
  // True when the folder exists or was made, with its parents, mode 0755.
  static bool CreateDirectoryIfMissing(const std::string& folder);
  // Makes the missing parent folders, then creates the file or empties it.
  static bool EnsureFile(const std::string& path);
  static std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);
  // `text` split at every `separator`, each piece with spaces trimmed from both ends; empty when
  // `text` is empty.
  static std::vector<std::string> SplitAndTrim(const std::string& text, char separator);
  // A name that can stand for one file in a folder of ours: not empty, at most 255 bytes, no "/",
  // no NUL, not "." or "..".
  static bool IsPlainName(const std::string& name);
};
