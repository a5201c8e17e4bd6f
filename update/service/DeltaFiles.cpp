#include "update/service/DeltaFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <json/value.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/json/JsonTextReader.h"
#include "platform/log/Log.h"
#include "platform/paths/SafePath.h"
#include "update/service/TextPieces.h"

namespace fs = std::filesystem;

namespace {

constexpr char kDiffFile[] = "diff.json";

// locPath below `root`, its separators either way round; false when an element is ".." or the
// resolved result leaves `root`.
bool PathBelow(const fs::path& root, std::string locPath, fs::path& out) {
  for (char& c : locPath) {
    c = c == '\\' ? '/' : c;
  }
  return platform::SafePath::Join(root, TextPieces::NonEmpty(locPath, '/'), out);
}

// A descriptor closed with its owner.
class CopyFd {
 public:
  explicit CopyFd(int fd) : fd_(fd) {}
  ~CopyFd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  CopyFd(const CopyFd&) = delete;
  CopyFd& operator=(const CopyFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A folder only root or the service's user can change: nothing in it can be swapped under us.
bool FolderOwnerOnly(const struct stat& info) {
  return S_ISDIR(info.st_mode) && (info.st_uid == 0 || info.st_uid == ::geteuid()) &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder `name` in `parent` (a path when `parent` is AT_FDCWD), opened without following a
// link, when only root or the service's user can change it; -1 otherwise, logged.
int OpenOwnerOnlyFolder(int parent, const std::string& name, const std::string& shown) {
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !FolderOwnerOnly(info)) {
    CLOG(ERROR) << "refused to copy into or out of " << shown << ": no folder, a link, or another user can change it";
    if (fd >= 0) {
      ::close(fd);
    }
    return -1;
  }
  return fd;
}

// The owner and the permission bits of `source`, without set-user-id, set-group-id and sticky
// bits, on the copy `fd`. A copy is never more privileged than what it copies.
bool TakeOwnerAndMode(int fd, const struct stat& source) {
  struct stat copy {};
  if (::fstat(fd, &copy) != 0) {
    return false;
  }
  if ((copy.st_uid != source.st_uid || copy.st_gid != source.st_gid) &&
      ::fchown(fd, source.st_uid, source.st_gid) != 0) {
    return false;
  }
  return ::fchmod(fd, source.st_mode & 0777) == 0;
}

bool CopyBytes(int from, int to) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got == 0) {
      return true;
    }
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) {
        continue;
      }
      if (put <= 0) {
        return false;
      }
      done += put;
    }
  }
}

// Copies the regular file `name` of the folder `from` over the one of `to`.
bool CopyOneFile(int from, int to, const std::string& name, const struct stat& listed, const fs::path& source,
                 const fs::path& target) {
  const CopyFd in(::openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (in.get() < 0 || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_ino != listed.st_ino ||
      info.st_dev != listed.st_dev) {
    CLOG(ERROR) << "copy_file to newfile faild: the source changed while copied | src:" << source.string();
    return false;
  }
  if (::unlinkat(to, name.c_str(), 0) != 0 && errno != ENOENT) {
    CLOG(ERROR) << "remove newfile faild:" << std::strerror(errno) << " | file:" << target.string();
    return false;
  }
  const CopyFd out(::openat(to, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (out.get() < 0 || !CopyBytes(in.get(), out.get()) || !TakeOwnerAndMode(out.get(), info)) {
    CLOG(ERROR) << "copy_file to newfile faild:" << std::strerror(errno) << " | src:" << source.string()
                << " | newDst:" << target.string();
    return false;
  }
  return true;
}

bool CopyFolder(int from, int to, const fs::path& source, const fs::path& target);

// Copies the folder `name` of the folder `from` into the one of `to`, made when missing.
bool CopySubfolder(int from, int to, const std::string& name, const fs::path& source, const fs::path& target) {
  const CopyFd in(OpenOwnerOnlyFolder(from, name, source.string()));
  if (in.get() < 0) {
    return false;
  }
  if (::mkdirat(to, name.c_str(), 0700) != 0 && errno != EEXIST) {
    CLOG(ERROR) << "create_directories faild:" << std::strerror(errno) << " | desPath:" << target.string();
    return false;
  }
  const CopyFd out(OpenOwnerOnlyFolder(to, name, target.string()));
  struct stat info {};
  return out.get() >= 0 && CopyFolder(in.get(), out.get(), source, target) && ::fstat(in.get(), &info) == 0 &&
         TakeOwnerAndMode(out.get(), info);
}

bool CopyFolder(int from, int to, const fs::path& source, const fs::path& target) {
  const int listingFd = ::dup(from);
  DIR* listing = listingFd < 0 ? nullptr : ::fdopendir(listingFd);
  if (listing == nullptr) {
    CLOG(ERROR) << "cannot list " << source.string() << ": " << std::strerror(errno);
    if (listingFd >= 0) {
      ::close(listingFd);
    }
    return false;
  }
  bool ok = true;
  errno = 0;
  for (const dirent* entry = ::readdir(listing); ok && entry != nullptr; entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    struct stat info {};
    if (::fstatat(from, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      CLOG(ERROR) << "cannot look at " << (source / name).string() << ": " << std::strerror(errno);
      ok = false;
    } else if (S_ISDIR(info.st_mode)) {
      ok = CopySubfolder(from, to, name, source / name, target / name);
    } else if (S_ISREG(info.st_mode)) {
      ok = CopyOneFile(from, to, name, info, source / name, target / name);
    } else {
      CLOG(ERROR) << "refused to copy a link or special file: " << (source / name).string();
      ok = false;
    }
  }
  ::closedir(listing);
  return ok;
}

}  // namespace

bool DeltaFiles::CopyFileToDir(const std::string& source, const std::string& destination) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(source, ec))) {
    return false;
  }
  const CopyFd from(OpenOwnerOnlyFolder(AT_FDCWD, source, source));
  if (from.get() < 0) {
    return false;
  }
  if (::mkdir(destination.c_str(), 0755) != 0 && errno != EEXIST) {
    CLOG(ERROR) << "create_directories faild:" << std::strerror(errno) << " | desPath:" << destination;
    return false;
  }
  const CopyFd to(OpenOwnerOnlyFolder(AT_FDCWD, destination, destination));
  return to.get() >= 0 && CopyFolder(from.get(), to.get(), source, destination);
}

void DeltaFiles::DeleteFileFromJson(const std::string& versionFolder) {
  std::ifstream file(fs::path(versionFolder) / kDiffFile, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Json::Value diff;
  if (!file.is_open() || !JsonTextReader::Parse(text, diff) || !diff.isArray()) {
    CLOG(WARNING) << "no list of deletions in " << versionFolder;
    return;
  }
  for (const Json::Value& element : diff) {
    if (!element.isObject() || element["operation"] != "delete" || !element["locPath"].isString()) {
      continue;
    }
    const std::string locPath = element["locPath"].asString();
    fs::path target;
    if (!PathBelow(versionFolder, locPath, target)) {
      CLOG(WARNING) << "deletion outside the version folder skipped: " << locPath.substr(0, 200);
      continue;
    }
    std::error_code ec;
    fs::remove(target, ec);
    if (ec) {
      CLOG(WARNING) << "exception:" << target.string() << " | ec:" << ec.message();
    }
  }
}
