#include "platform/paths/PrivateFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace platform {

bool PrivateFolder::Create(const std::filesystem::path& folder) {
  std::error_code error;
  if (folder.empty() || std::filesystem::is_directory(folder, error)) {
    return !folder.empty();
  }
  const std::filesystem::path parent = folder.parent_path();
  if (parent != folder && !parent.empty() && !Create(parent)) {
    return false;
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return false;
  }
  return std::filesystem::is_directory(folder, error);
}

}  // namespace platform
