#include "platform/mutex/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"

namespace platform {
namespace {

constexpr char kGlobalPrefix[] = "Global\\";
constexpr char kSessionFolder[] = "/corvane-mutexes";
constexpr char kMachineFolder[] = "/mutexes";

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Windows forbids only the backslash in a mutex name; a file name also may not hold '/' or NUL.
bool ValidName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// An installation makes the machine's lock folder root's, with the product's group and no access
// for anyone else: then only the product's users can make, open or lock a machine-wide lock, and
// no other account can hold one to keep the product from starting.
bool GuardedFolder(const std::string& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == 0 &&
         (info.st_mode & S_IRWXO) == 0;
}

void WarnUnguardedOnce(const std::string& folder) {
  static std::atomic<bool> warned{false};
  if (!warned.exchange(true)) {
    CLOG(WARNING) << "the machine's lock folder " << folder
                  << " is not guarded by an installation (root's, the product's group, closed to others):"
                     " any account can take machine-wide locks";
  }
}

}  // namespace

NamedMutex::~NamedMutex() { Close(); }

std::string NamedMutex::LockFilePath(const std::string& name) {
  std::string folder;
  std::string bare = name;
  if (StartsWith(name, kGlobalPrefix)) {
    bare = name.substr(std::char_traits<char>::length(kGlobalPrefix));
    folder = KnownFolders::SystemRoot() + kMachineFolder;
    if (!GuardedFolder(folder)) {
      WarnUnguardedOnce(folder);
      if (!KnownFolders::EnsureDirectory(folder)) {
        return std::string();
      }
    }
  } else {
    const std::string runtime = KnownFolders::Runtime();
    folder = runtime + kSessionFolder;
    if (runtime.empty() || !KnownFolders::EnsurePrivateDirectory(folder)) {
      return std::string();
    }
  }
  if (!ValidName(bare)) {
    return std::string();
  }
  return folder + "/" + bare + ".lock";
}

bool NamedMutex::Create(const std::string& name) {
  Close();
  const std::string path = LockFilePath(name);
  if (path.empty()) {
    CLOG(ERROR) << "no lock file for the mutex name " << name;
    return false;
  }
  // Read access is enough for flock, so a machine-wide lock made by one user can be held by another:
  // in a guarded folder by the product's group only, else by anyone.
  const bool global = StartsWith(name, kGlobalPrefix);
  const bool guarded = global && GuardedFolder(path.substr(0, path.rfind('/')));
  const mode_t mode = guarded ? 0660 : global ? 0644 : 0600;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    CLOG(ERROR) << "cannot open the lock file " << path << ", errno " << errno;
    return false;
  }
  struct stat info {};
  if (guarded && ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 0777) != mode) {
    // A narrow umask would shut the group's other users out of a lock the whole group shares.
    ::fchmod(fd, mode);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error != EWOULDBLOCK) {
      CLOG(ERROR) << "cannot lock " << path << ", errno " << error;
      return false;
    }
    alreadyExists_ = true;
    return true;
  }
  fd_ = fd;
  return true;
}

void NamedMutex::Close() {
  if (fd_ >= 0) {
    ::close(fd_);  // closing the only descriptor of the open file releases the flock
    fd_ = -1;
  }
  alreadyExists_ = false;
}

}  // namespace platform
