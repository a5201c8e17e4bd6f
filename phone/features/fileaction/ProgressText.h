#pragma once

#include <cstdint>
#include <filesystem>

// The decimal progress file of a TCP 7992 reception ("<file>.tmp"): the count of bytes received.
// Stateless; any thread.
class ProgressText {
 public:
  // The count from the file's first 100 bytes; 0 when it cannot be read.
  static uint64_t Read(const std::filesystem::path& path);
  // Replaces the file's contents; false when it cannot be written.
  static bool Write(const std::filesystem::path& path, uint64_t count);
};
