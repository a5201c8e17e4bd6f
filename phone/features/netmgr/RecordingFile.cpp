#include "phone/features/netmgr/RecordingFile.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/log/Log.h"

namespace RecordingFile {

namespace {
constexpr int kMaxSuffix = 1000;
}

std::string BaseName(const std::tm& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%u%u%u_%u%u%u", static_cast<unsigned>(t.tm_year + 1900),
                static_cast<unsigned>(t.tm_mon + 1), static_cast<unsigned>(t.tm_mday),
                static_cast<unsigned>(t.tm_hour), static_cast<unsigned>(t.tm_min), static_cast<unsigned>(t.tm_sec));
  return text;
}

int CreateRaw(const std::filesystem::path& folder, const std::tm& localTime, std::filesystem::path& path) {
  const std::string base = BaseName(localTime);
  for (int n = 1; n <= kMaxSuffix; ++n) {
    const std::string name = n == 1 ? base : base + "_" + std::to_string(n);
    std::error_code error;
    if (std::filesystem::exists(folder / (name + ".mp4"), error)) {
      continue;
    }
    const std::filesystem::path candidate = folder / (name + ".h264");
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      path = candidate;
      return fd;
    }
    if (errno != EEXIST) {
      CLOG(ERROR) << "cannot create " << candidate << ": " << std::strerror(errno);
      return -1;
    }
  }
  CLOG(ERROR) << "no free recording name for " << base;
  return -1;
}

}  // namespace RecordingFile
