#include "platform/paths/OwnerOnlyPath.h"

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

bool OwnedByUs(const struct stat& info) { return info.st_uid == 0 || info.st_uid == ::geteuid(); }

bool Sticky(const struct stat& info) {
  return S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0;
}

}  // namespace

bool OwnerOnlyPath::WritableOnlyByOwner(const fs::path& path, bool wantDirectory) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return false;
  }
  const bool kindOk = wantDirectory ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
  return kindOk && OwnedByUs(info) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool OwnerOnlyPath::OwnedUpToRoot(const fs::path& path, bool wantDirectory) {
  const fs::path absolute = fs::absolute(path).lexically_normal();
  if (!WritableOnlyByOwner(absolute, wantDirectory)) {
    return false;
  }
  for (fs::path folder = absolute.parent_path();; folder = folder.parent_path()) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !OwnedByUs(info)) {
      return false;
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !Sticky(info)) {
      return false;
    }
    if (folder == folder.parent_path()) {
      return true;
    }
  }
}

}  // namespace platform
