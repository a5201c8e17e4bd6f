#pragma once

#include <string>

// Checks a package file against the digest the cloud gave for it. Any thread.
class PackageCheck {
 public:
  // The MD5 of the file's bytes as 32 lower-case hexadecimal digits; empty when it cannot be read.
  static std::string FileMd5(const std::string& path);
  // True when the file's MD5 is exactly `md5` (case counts). `removeOnMismatch`: a file with
  // another digest is deleted, so that it is fetched again.
  static bool CheckFileExist(const std::string& path, const std::string& md5, bool removeOnMismatch);
};
