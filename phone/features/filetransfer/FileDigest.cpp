#include "phone/features/filetransfer/FileDigest.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/identity/MD5.h"
#include "platform/log/Log.h"

namespace {

constexpr std::size_t kChunkSize = 256 * 1024;

}  // namespace

FileDigest::FileDigest(const std::filesystem::path& path, uint64_t written) : path_(path), written_(written) {}

std::shared_ptr<FileDigest> FileDigest::Start(const std::filesystem::path& path, uint64_t written) {
  std::shared_ptr<FileDigest> digest(new FileDigest(path, written));
  digest->thread_ = std::thread([self = digest] { self->Run(); });
  return digest;
}

FileDigest::~FileDigest() {
  // The thread holds the last reference when it outlives every owner: it cannot join itself.
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else if (thread_.joinable()) {
    thread_.join();
  }
}

void FileDigest::Advance(uint64_t written) {
  std::lock_guard<std::mutex> lock(mutex_);
  written_ = std::max(written_, written);
  changed_.notify_one();
}

void FileDigest::Complete(uint64_t size, Done done) {
  std::lock_guard<std::mutex> lock(mutex_);
  written_ = size;
  complete_ = true;
  done_ = std::move(done);
  changed_.notify_one();
}

void FileDigest::Cancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  cancelled_ = true;
  changed_.notify_one();
}

bool FileDigest::WaitForWork(uint64_t hashed, uint64_t& until, Done& done) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return cancelled_ || complete_ || written_ > hashed; });
  if (cancelled_) {
    return false;
  }
  until = written_;
  if (complete_) {
    done = std::move(done_);
  }
  return true;
}

void FileDigest::Run() {
  pthread_setname_np(pthread_self(), "FileDigest");
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  bool readable = fd >= 0;
  if (!readable) {
    CLOG(ERROR) << "cannot read " << path_.string() << ": " << std::strerror(errno);
  }
  MD5 md5;
  std::vector<uint8_t> chunk(kChunkSize);
  uint64_t hashed = 0;
  uint64_t until = 0;
  Done done;
  while (!done && WaitForWork(hashed, until, done)) {
    while (readable && hashed < until && !cancelled_) {
      const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(chunk.size(), until - hashed));
      const ssize_t n = ::pread(fd, chunk.data(), count, static_cast<off_t>(hashed));
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        CLOG(ERROR) << "cannot read " << path_.string() << " at " << hashed << ": "
                    << (n == 0 ? "end of file" : std::strerror(errno));
        readable = false;
        break;
      }
      md5.Update(chunk.data(), static_cast<std::size_t>(n));
      hashed += static_cast<uint64_t>(n);
    }
    if (!readable) {
      hashed = until;
    }
  }
  if (fd >= 0) {
    ::close(fd);
  }
  if (done && !cancelled_) {
    done(readable ? md5.ToString() : std::string());
  }
}
