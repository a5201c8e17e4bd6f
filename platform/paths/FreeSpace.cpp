#include "platform/paths/FreeSpace.h"

#include <sys/statvfs.h>

#include <cerrno>

namespace platform {

uint64_t FreeSpace::Bytes(const std::filesystem::path& folder) {
  std::filesystem::path at = folder;
  for (;;) {
    struct statvfs status {};
    if (::statvfs(at.c_str(), &status) == 0) {
      return static_cast<uint64_t>(status.f_bfree) * status.f_frsize;
    }
    if (errno != ENOENT || !at.has_relative_path()) {
      return 0;
    }
    at = at.parent_path();
  }
}

}  // namespace platform
