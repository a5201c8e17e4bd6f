#pragma once

#include <cstdint>
#include <filesystem>

namespace platform {

// Free space of a disk, as Windows' GetDiskFreeSpaceEx reports the disk's total free bytes.
class FreeSpace {
 public:
  // The free bytes of the disk that holds `folder`, or of the nearest existing folder above it
  // when it does not exist yet; 0 when it cannot be read.
  static uint64_t Bytes(const std::filesystem::path& folder);
};

}  // namespace platform
