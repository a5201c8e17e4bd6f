#include "update/service/packages/PackageDigests.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>

#include "core/identity/MD5.h"

namespace {

using Identity = std::tuple<std::string, dev_t, ino_t, off_t, int64_t, int64_t>;

int64_t Nanoseconds(const timespec& at) { return int64_t{at.tv_sec} * 1000000000 + at.tv_nsec; }

// The digest of the open file `fd`; empty when it cannot be read.
std::string DigestOf(int fd) {
  MD5 digest;
  uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof(buffer));
    if (got == 0) {
      return digest.ToString();
    }
    if (got < 0) {
      return std::string();
    }
    digest.Update(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::string PackageDigests::Of(const std::string& path) {
  static std::mutex mutex;
  static std::condition_variable read;
  // Most recently asked for first.
  static std::list<std::pair<Identity, std::string>> known;
  // The files being read: a caller who asks for one waits for that read rather than reading too.
  static std::set<Identity> reading;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) {
      ::close(fd);
    }
    return std::string();
  }
  const Identity identity{path, info.st_dev, info.st_ino, info.st_size, Nanoseconds(info.st_mtim),
                          Nanoseconds(info.st_ctim)};
  {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      const auto entry = std::find_if(known.begin(), known.end(), [&](const auto& kept) { return kept.first == identity; });
      if (entry != known.end()) {
        known.splice(known.begin(), known, entry);
        ::close(fd);
        return known.front().second;
      }
      if (reading.insert(identity).second) {
        break;
      }
      read.wait(lock);
    }
  }
  const std::string digest = DigestOf(fd);
  ::close(fd);
  std::lock_guard<std::mutex> lock(mutex);
  reading.erase(identity);
  if (!digest.empty()) {
    known.emplace_front(identity, digest);
    if (known.size() > kEntries) {
      known.pop_back();
    }
  }
  read.notify_all();
  return digest;
}
