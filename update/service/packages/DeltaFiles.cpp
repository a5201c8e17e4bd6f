#include "update/service/packages/DeltaFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <json/value.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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
#include "update/service/common/TextPieces.h"

namespace fs = std::filesystem;

namespace {

constexpr char kDiffFile[] = "diff.json";
// Folders deeper than this are not measured: no application's tree goes so deep.
constexpr int kMaxDepth = 256;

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

// Copies what `from` holds to `to`, taking the bytes written from `budget`: a source that grew past
// what was counted before the copy ends it.
bool CopyBytes(int from, int to, uint64_t& budget) {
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
    if (static_cast<uint64_t>(got) > budget) {
      errno = EFBIG;
      return false;
    }
    budget -= static_cast<uint64_t>(got);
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

// Copies the regular file `name` of the folder `from` over the one of `to`; a copy that fails is
// removed.
bool CopyOneFile(int from, int to, const std::string& name, const struct stat& listed, const fs::path& source,
                 const fs::path& target, uint64_t& budget) {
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
  if (out.get() < 0 || !CopyBytes(in.get(), out.get(), budget) || !TakeOwnerAndMode(out.get(), info)) {
    CLOG(ERROR) << "copy_file to newfile faild:" << std::strerror(errno) << " | src:" << source.string()
                << " | newDst:" << target.string();
    if (out.get() >= 0) {
      ::unlinkat(to, name.c_str(), 0);
    }
    return false;
  }
  return true;
}

// What a copy of the folder `fd` writes: every regular file's whole length (the copy writes holes
// too, so a sparse file needs its apparent size, not the blocks it holds), each rounded up to a
// block, and a block for each folder. False when the folder cannot be read.
bool MeasureFolder(int fd, uint64_t blockSize, uint64_t& bytes, int depth = 0) {
  const int listingFd = ::dup(fd);
  DIR* listing = listingFd < 0 ? nullptr : ::fdopendir(listingFd);
  if (listing == nullptr || depth > kMaxDepth) {
    if (listing != nullptr) {
      ::closedir(listing);
    } else if (listingFd >= 0) {
      ::close(listingFd);
    }
    return false;
  }
  // The listing shares its position with `fd`: it starts from the beginning, whoever read before.
  ::rewinddir(listing);
  bool ok = true;
  bytes += blockSize;
  for (const dirent* entry = ::readdir(listing); ok && entry != nullptr; entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    struct stat info {};
    if (name == "." || name == ".." || ::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    if (S_ISREG(info.st_mode)) {
      bytes += (static_cast<uint64_t>(info.st_size) + blockSize - 1) / blockSize * blockSize;
    } else if (S_ISDIR(info.st_mode)) {
      const CopyFd sub(::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      ok = sub.get() >= 0 && MeasureFolder(sub.get(), blockSize, bytes, depth + 1);
    }
  }
  ::closedir(listing);
  return ok;
}

bool CopyFolder(int from, int to, const fs::path& source, const fs::path& target, uint64_t& budget);

// Copies the folder `name` of the folder `from` into the one of `to`, made when missing.
bool CopySubfolder(int from, int to, const std::string& name, const fs::path& source, const fs::path& target,
                   uint64_t& budget) {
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
  return out.get() >= 0 && CopyFolder(in.get(), out.get(), source, target, budget) && ::fstat(in.get(), &info) == 0 &&
         TakeOwnerAndMode(out.get(), info);
}

bool CopyFolder(int from, int to, const fs::path& source, const fs::path& target, uint64_t& budget) {
  const int listingFd = ::dup(from);
  DIR* listing = listingFd < 0 ? nullptr : ::fdopendir(listingFd);
  if (listing == nullptr) {
    CLOG(ERROR) << "cannot list " << source.string() << ": " << std::strerror(errno);
    if (listingFd >= 0) {
      ::close(listingFd);
    }
    return false;
  }
  ::rewinddir(listing);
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
      ok = CopySubfolder(from, to, name, source / name, target / name, budget);
    } else if (S_ISREG(info.st_mode)) {
      ok = CopyOneFile(from, to, name, info, source / name, target / name, budget);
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
  uint64_t budget = 0;
  if (!RoomFor(from.get(), source, fs::path(destination).parent_path().string(), budget)) {
    return false;
  }
  const bool made = ::mkdir(destination.c_str(), 0700) == 0;
  if (!made && errno != EEXIST) {
    CLOG(ERROR) << "create_directories faild:" << std::strerror(errno) << " | desPath:" << destination;
    return false;
  }
  const CopyFd to(OpenOwnerOnlyFolder(AT_FDCWD, destination, destination));
  struct stat info {};
  // A folder made here gets its original's owner and mode as every folder below it does.
  return to.get() >= 0 && CopyFolder(from.get(), to.get(), source, destination, budget) &&
         (!made || (::fstat(from.get(), &info) == 0 && TakeOwnerAndMode(to.get(), info)));
}

bool DeltaFiles::RoomFor(int sourceFd, const std::string& source, const std::string& destinationParent,
                         uint64_t& needed) {
  struct statvfs disk {};
  if (::statvfs(destinationParent.c_str(), &disk) != 0) {
    CLOG(ERROR) << "no copy: the space below " << destinationParent << " cannot be told: " << std::strerror(errno);
    return false;
  }
  const uint64_t blockSize = disk.f_frsize > 0 ? disk.f_frsize : 4096;
  needed = 0;
  if (!MeasureFolder(sourceFd, blockSize, needed)) {
    CLOG(ERROR) << "no copy: " << source << " cannot be measured";
    return false;
  }
  const uint64_t available = static_cast<uint64_t>(disk.f_bavail) * blockSize;
  // A copy leaves a twentieth of the file system free, as a download does.
  const uint64_t kept = static_cast<uint64_t>(disk.f_blocks) * blockSize / 20;
  if (needed + kept > available) {
    CLOG(ERROR) << "no copy of " << source << ": it needs " << needed << " bytes, " << available
                << " are free and " << kept << " are kept free";
    return false;
  }
  return true;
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
