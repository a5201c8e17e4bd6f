#include "platform/mutex/FolderWriteLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"

namespace platform {
namespace {

constexpr std::chrono::seconds kSaidAfter{1};

// FNV-1a: a file name for a folder's path, the same in every program of the account.
std::string NameOf(const std::string& folder) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const unsigned char c : folder) {
    hash = (hash ^ c) * 0x100000001b3ULL;
  }
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.lock", static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace

std::string FolderWriteLock::LockFilePath(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, error).lexically_normal();
  const std::string root = ::geteuid() == 0 ? KnownFolders::SystemRoot() : KnownFolders::Runtime();
  const std::string base = root + (::geteuid() == 0 ? "/locks" : "/corvane-locks");
  if (error || root.empty() || !KnownFolders::EnsurePrivateDirectory(base)) {
    return std::string();
  }
  return base + "/" + NameOf(absolute.string());
}

FolderWriteLock::FolderWriteLock(const std::string& folder, std::chrono::milliseconds wait) {
  const std::string path = LockFilePath(folder);
  if (!path.empty()) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  }
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    CLOG(WARNING) << "no lock file of this account for the writers of " << folder << " (" << path
                  << "): its files are changed unlocked";
    held_ = true;
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  bool said = false;
  for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, std::chrono::milliseconds(50))) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      break;
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= wait) {
      CLOG(ERROR) << "gave up waiting for another writer of " << folder << " after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
      break;
    }
    if (!said && waited >= kSaidAfter) {
      said = true;
      CLOG(WARNING) << "waiting for another writer of " << folder;
    }
    std::this_thread::sleep_for(pause);
  }
}

FolderWriteLock::~FolderWriteLock() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

}  // namespace platform
