#include "platform/mutex/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ios>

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
  return ::lstat(folder.c_str(), &info) == 0 && NamedMutex::Guarded(info);
}

// A build run from its source tree has no installation, and so no guarded lock folder: by design,
// said once, as information.
void SayUnguardedOnce(const std::string& folder) {
  static std::atomic<bool> said{false};
  if (!said.exchange(true)) {
    CLOG(INFO) << "no installation guards the machine's lock folder " << folder
               << " (as for a build run from its source tree): machine-wide locks are open to every account";
  }
}

void SayUnavailableOnce(const std::string& folder) {
  static std::atomic<bool> said{false};
  if (!said.exchange(true)) {
    CLOG(INFO) << "machine-wide locks need an installation: this account cannot make its locks in " << folder
               << ", so copies of the program in other sessions are not told apart";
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
      SayUnguardedOnce(folder);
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
  const bool global = StartsWith(name, kGlobalPrefix);
  const std::string path = LockFilePath(name);
  const std::string machineFolder = KnownFolders::SystemRoot() + kMachineFolder;
  // Without an installation an account may not be able to make machine-wide locks at all.
  const bool unguarded = global && !GuardedFolder(machineFolder);
  if (path.empty()) {
    if (unguarded && ValidName(name.substr(std::char_traits<char>::length(kGlobalPrefix)))) {
      SayUnavailableOnce(machineFolder);
    } else {
      CLOG(ERROR) << "no lock file for the mutex name " << name;
    }
    return false;
  }
  const size_t slash = path.rfind('/');
  const int folder = ::open(path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) {
    CLOG(ERROR) << "cannot open the lock folder of " << path << ", errno " << errno;
    return false;
  }
  const int fd = OpenLockFile(folder, path.substr(slash + 1), global);
  const int error = errno;
  ::close(folder);
  if (fd < 0 && unguarded && error == EACCES) {
    SayUnavailableOnce(machineFolder);
    return false;
  }
  if (fd < 0) {
    CLOG(ERROR) << "no usable lock file " << path << " for the mutex name " << name;
    return false;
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

int NamedMutex::OpenLockFile(int folder, const std::string& file, bool global) {
  struct stat folderInfo {};
  if (::fstat(folder, &folderInfo) != 0) {
    return -1;
  }
  const bool guarded = global && Guarded(folderInfo);
  // Opening never waits (a FIFO put in place of the file) and never follows a link.
  const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = -1;
  if (::geteuid() == 0) {
    // Root makes its own lock files, only where nobody else can put a name, and for itself alone.
    const bool onlyRootWrites = folderInfo.st_uid == 0 && (folderInfo.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    fd = onlyRootWrites ? ::openat(folder, file.c_str(), flags | O_CREAT | O_EXCL, 0600) : -1;
    if (fd < 0 && (!onlyRootWrites || errno == EEXIST)) {
      fd = ::openat(folder, file.c_str(), flags);
    }
  } else {
    // Read access is enough for flock, so a machine-wide lock made by one user can be held by
    // another: in a guarded folder by the product's group only, else by anyone.
    const mode_t mode = guarded ? 0660 : global ? 0644 : 0600;
    fd = ::openat(folder, file.c_str(), flags | O_CREAT, mode);
    struct stat info {};
    if (fd >= 0 && guarded && ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 0777) != mode) {
      // A narrow umask would shut the group's other users out of a lock the whole group shares.
      ::fchmod(fd, mode);
    }
  }
  if (fd < 0) {
    const int error = errno;
    // An account the folder of an installation-less machine does not let in is said by the caller.
    if (guarded || !global || error != EACCES) {
      CLOG(ERROR) << "cannot open the lock file " << file << ", errno " << error;
    }
    errno = error;
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    CLOG(ERROR) << "the lock file " << file << " is no plain file";
    ::close(fd);
    return -1;
  }
  if (::geteuid() == 0 && !RootMayLock(info, folderInfo, guarded)) {
    CLOG(ERROR) << "the lock file " << file << " (owner " << info.st_uid << ", mode " << std::oct
                << (info.st_mode & 07777) << std::dec << ", " << info.st_nlink
                << " links) could be locked by an account outside the product's group: not used as root";
    ::close(fd);
    return -1;
  }
  return fd;
}

bool NamedMutex::Guarded(const struct stat& folder) {
  return S_ISDIR(folder.st_mode) && folder.st_uid == 0 && (folder.st_mode & S_IRWXO) == 0;
}

bool NamedMutex::RootMayLock(const struct stat& file, const struct stat& folder, bool guarded) {
  if (file.st_uid != 0 || file.st_nlink != 1 || (file.st_mode & (S_IWGRP | S_IRWXO)) != 0) {
    return false;
  }
  // The installation's lock that the product's group shares: its accounts may hold it, no one else.
  return (file.st_mode & S_IRWXG) == 0 || (guarded && file.st_gid == folder.st_gid);
}

void NamedMutex::Close() {
  if (fd_ >= 0) {
    ::close(fd_);  // closing the only descriptor of the open file releases the flock
    fd_ = -1;
  }
  alreadyExists_ = false;
}

}  // namespace platform
