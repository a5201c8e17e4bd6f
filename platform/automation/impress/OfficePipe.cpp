#include "platform/automation/impress/OfficePipe.h"

#include <dirent.h>
#include <fcntl.h>
#include <glog/logging.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace platform::automation {

namespace {

constexpr char kSocketName[] = "office";
constexpr char kNamePrefix[] = "corvane_impress_";
constexpr int kFolderTries = 8;

std::string RandomName() {
  std::random_device random;
  char text[33];
  for (int i = 0; i < 4; ++i) std::snprintf(text + 8 * i, 9, "%08x", static_cast<unsigned>(random()));
  return kNamePrefix + std::string(text);
}

// The office's own prefix of a pipe's socket, without the folder: the uid and the separator.
std::string OwnPrefix() { return "OSL_PIPE_" + std::to_string(::getuid()) + "_"; }

// The office's own prefix of a pipe's socket: the folder, the uid and the separator.
std::string SocketPrefix() { return OfficePipe::SocketFolder() + "/" + OwnPrefix(); }

// Whether `descriptor` is still the folder `name` of `parent` (not one another process put there
// after it was taken away).
bool StillNamed(int parent, const char* name, int descriptor) {
  struct stat named {};
  struct stat held {};
  return ::fstatat(parent, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(descriptor, &held) == 0 &&
         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

}  // namespace

std::unique_ptr<OfficePipe> OfficePipe::Draw() {
  RemoveLeftOvers();
  for (int i = 0; i < kFolderTries; ++i) {
    const std::string folderName = RandomName();
    const std::string folder = SocketPrefix() + folderName;
    // A new folder (never one that was there) of this user's, open to nobody else.
    if (::mkdir(folder.c_str(), 0700) == 0) {
      const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // Another program's sweep may take the folder away before it is locked: then another is drawn.
      if (lock >= 0 && ::flock(lock, LOCK_EX) == 0 && StillNamed(AT_FDCWD, folder.c_str(), lock)) {
        return std::unique_ptr<OfficePipe>(new OfficePipe(folderName + "/" + kSocketName, folder, lock));
      }
      if (lock >= 0) ::close(lock);
      continue;
    }
    if (errno != EEXIST) {
      LOG(WARNING) << "OfficePipe::Draw: no folder for the office's pipe in " << SocketFolder() << ": "
                   << std::strerror(errno);
      break;
    }
  }
  return std::make_unique<OfficePipe>(RandomName());
}

OfficePipe::OfficePipe(std::string name) : name_(std::move(name)) {}

OfficePipe::OfficePipe(std::string name, std::string folder, int folderLock)
    : name_(std::move(name)), folder_(std::move(folder)), folderLock_(folderLock) {}

OfficePipe::~OfficePipe() {
  if (folder_.empty()) return;
  // The office's socket, if it still listens, is reached by nobody once its name is gone.
  ::unlink((folder_ + "/" + kSocketName).c_str());
  if (::rmdir(folder_.c_str()) != 0) {
    LOG(WARNING) << "OfficePipe: the pipe's folder " << folder_ << " stays: " << std::strerror(errno);
  }
  ::close(folderLock_);
}

void OfficePipe::RemoveLeftOvers() {
  const std::string prefix = OwnPrefix() + kNamePrefix;
  DIR* sockets = ::opendir(SocketFolder().c_str());
  if (sockets == nullptr) return;
  const int parent = ::dirfd(sockets);
  int removed = 0;
  while (const dirent* entry = ::readdir(sockets)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    // Only a folder of this user's (never a link), and only one no living object holds locked.
    const int folder = ::openat(parent, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) continue;
    struct stat held {};
    if (::fstat(folder, &held) == 0 && held.st_uid == ::getuid() && ::flock(folder, LOCK_EX | LOCK_NB) == 0 &&
        StillNamed(parent, entry->d_name, folder)) {
      ::unlinkat(folder, kSocketName, 0);
      removed += ::unlinkat(parent, entry->d_name, AT_REMOVEDIR) == 0 ? 1 : 0;
    }
    ::close(folder);
  }
  ::closedir(sockets);
  if (removed > 0) {
    LOG(INFO) << "OfficePipe: " << removed << " pipe folder(s) left by an earlier run taken away";
  }
}

std::string OfficePipe::SocketFolder() { return ::access("/tmp", W_OK) == 0 ? "/tmp" : "/var/tmp"; }

}  // namespace platform::automation
