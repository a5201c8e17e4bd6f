#include "phone/features/filetransfer/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vesk {

namespace {

// Calls `write(bytes, size, written so far)` until all `count` bytes are out or it fails.
template <typename Call>
std::size_t RepeatWrite(const void* buffer, std::size_t count, Call write) {
  const char* bytes = static_cast<const char*>(buffer);
  std::size_t written = 0;
  while (written < count) {
    const ssize_t n = write(bytes + written, count - written, written);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  return written;
}

}  // namespace

File::~File() { Close(); }

int File::Open(const std::string& path, int flags) {
  if (path.empty()) {
    Close();
    return -2;
  }
  if (path != path_) {
    Close();
    path_ = path;
  }
  if (fd_ >= 0) {
    return 0;
  }
  fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  return fd_ < 0 ? -3 : 0;
}

int File::Close() {
  if (fd_ < 0) {
    return 0;
  }
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0 ? 0 : -4;
}

std::size_t File::Read(void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, count);
    if (n >= 0) {
      return static_cast<std::size_t>(n);
    }
    if (errno != EINTR) {
      return 0;
    }
  }
}

std::size_t File::Write(const void* buffer, std::size_t count) {
  return RepeatWrite(buffer, count, [this](const char* bytes, std::size_t size, std::size_t) {
    return ::write(fd_, bytes, size);
  });
}

std::size_t File::WriteAt(uint64_t offset, const void* buffer, std::size_t count) {
  return RepeatWrite(buffer, count, [this, offset](const char* bytes, std::size_t size, std::size_t done) {
    return ::pwrite(fd_, bytes, size, static_cast<off_t>(offset + done));
  });
}

int File::Seek(int64_t offset, int origin) {
  const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  return ::lseek(fd_, static_cast<off_t>(offset), whence) < 0 ? -1 : 0;
}

bool File::SetSize(uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    return false;
  }
  Seek(0, 0);
  return GetSize() == size;
}

uint64_t File::GetSize() const {
  struct stat status {};
  if (fd_ < 0 || ::fstat(fd_, &status) != 0) {
    return 0;
  }
  return static_cast<uint64_t>(status.st_size);
}

}  // namespace vesk
