#pragma once

#include <cstddef>
#include <string>

// The MD5 of the packages the service hands out, computed once for each file: by the file's
// identity (path, device and inode, size, modification and change times), so that a file replaced
// or changed is read again. However often peers ask, a package is read once: callers who ask while
// it is being read wait for that read. Keeps the digests of the kEntries files asked for last. Any
// thread.
class PackageDigests {
 public:
  static constexpr std::size_t kEntries = 32;

  // As PackageCheck::FileMd5: 32 lower-case hexadecimal digits, empty when the file cannot be read.
  static std::string Of(const std::string& path);
};
