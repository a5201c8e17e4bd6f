#include "platform/mutex/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

}  // namespace

NamedMutex::~NamedMutex() { Close(); }

std::string NamedMutex::LockFilePath(const std::string& name) {
  std::string folder;
  std::string bare = name;
  if (StartsWith(name, kGlobalPrefix)) {
    bare = name.substr(std::char_traits<char>::length(kGlobalPrefix));
    folder = KnownFolders::SystemRoot() + kMachineFolder;
    if (!KnownFolders::EnsureDirectory(folder)) {
      return std::string();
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
  // Read access is enough for flock, so a machine-wide lock made by one user can be held by another.
  const mode_t mode = StartsWith(name, kGlobalPrefix) ? 0644 : 0600;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    CLOG(ERROR) << "cannot open the lock file " << path << ", errno " << errno;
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

void NamedMutex::Close() {
  if (fd_ >= 0) {
    ::close(fd_);  // closing the only descriptor of the open file releases the flock
    fd_ = -1;
  }
  alreadyExists_ = false;
}

}  // namespace platform
