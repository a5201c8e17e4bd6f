#include "presenter/slideshow/PresentationIdentity.h"

#include <sys/stat.h>
#include <time.h>

#include "core/identity/MD5.h"
#include "platform/log/Log.h"

namespace {

constexpr uint64_t kSecondsFrom1601To1970 = 11644473600ULL;

uint64_t ToFileTime(const timespec& time) {
  return (static_cast<uint64_t>(time.tv_sec) + kSecondsFrom1601To1970) * 10000000ULL +
         static_cast<uint64_t>(time.tv_nsec) / 100;
}

}  // namespace

std::string PresentationIdentity::Digest(const std::string& path, uint64_t fileTime) {
  int32_t high = static_cast<int32_t>(static_cast<uint32_t>(fileTime >> 32));
  int32_t low = static_cast<int32_t>(static_cast<uint32_t>(fileTime));
  return MD5(path + std::to_string(high) + std::to_string(low)).ToString();
}

bool PresentationIdentity::LastWriteTime(const std::string& path, uint64_t& fileTime) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return false;
  fileTime = ToFileTime(info.st_mtim);
  return true;
}

uint64_t PresentationIdentity::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return ToFileTime(now);
}

std::string PresentationIdentity::Identify(bool saved, const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto entry = identities_.find(path);
  bool known = entry != identities_.end() && !entry->second.empty();
  if (!saved && known) return entry->second;
  uint64_t stamp = 0;
  if (saved && !LastWriteTime(path, stamp)) {
    if (known) return entry->second;
    stamp = Now();
  } else if (!saved) {
    stamp = Now();
  }
  std::string identity = Digest(path, stamp);
  identities_[path] = identity;
  CLOG(INFO) << "presentation identity " << identity << (saved ? " (saved)" : " (unsaved)");
  return identity;
}
