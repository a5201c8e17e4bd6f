#include "core/analytics/AnalyticsCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"

namespace fs = std::filesystem;

namespace {

constexpr char kFolderName[] = "CirrovaCatche";
constexpr char kExtension[] = ".cirrova";
constexpr int kMaxNameTries = 1000;

bool WriteAll(int fd, const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string AnalyticsCache::Folder() {
  const std::string temp = platform::KnownFolders::UserTemp();
  return temp.empty() ? std::string() : temp + "/" + kFolderName;
}

bool AnalyticsCache::Save(const std::string& baseName, const std::string& text) {
  const std::string folder = Folder();
  if (folder.empty() || !platform::KnownFolders::EnsurePrivateDirectory(folder)) {
    CLOG(WARNING) << "no analytics cache folder; envelope dropped";
    return false;
  }
  for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
    const std::string name = baseName + (attempt == 0 ? "" : "-" + std::to_string(attempt)) + kExtension;
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) {
        continue;
      }
      CLOG(WARNING) << "cannot create " << path << ", errno " << errno;
      return false;
    }
    const bool written = WriteAll(fd, text);
    ::close(fd);
    if (!written) {
      ::unlink(path.c_str());
      CLOG(WARNING) << "cannot write " << path;
      return false;
    }
    Trim(folder);
    return true;
  }
  CLOG(WARNING) << "no free name for an envelope of " << baseName;
  return false;
}

void AnalyticsCache::Trim(const std::string& folder) {
  struct Entry {
    fs::file_time_type time;
    std::string path;
  };
  std::vector<Entry> envelopes;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::error_code entryError;
    if (entry.symlink_status(entryError).type() == fs::file_type::regular &&
        entry.path().extension() == kExtension) {
      envelopes.push_back({entry.last_write_time(entryError), entry.path().string()});
    }
  }
  if (envelopes.size() <= kMaxFiles) {
    return;
  }
  std::sort(envelopes.begin(), envelopes.end(), [](const Entry& a, const Entry& b) {
    return a.time != b.time ? a.time < b.time : a.path < b.path;
  });
  const size_t surplus = envelopes.size() - kMaxFiles;
  CLOG(INFO) << "analytics cache full; " << surplus << " oldest envelopes dropped";
  for (size_t i = 0; i < surplus; ++i) {
    Remove(envelopes[i].path);
  }
}

std::vector<std::string> AnalyticsCache::List() {
  std::vector<std::string> files;
  const std::string folder = Folder();
  if (folder.empty()) {
    return files;
  }
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::error_code entryError;
    if (entry.symlink_status(entryError).type() == fs::file_type::regular) {
      files.push_back(entry.path().string());
    }
  }
  return files;
}

bool AnalyticsCache::Read(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<size_t>(info.st_size) > kMaxFileSize) {
    ::close(fd);
    return false;
  }
  text.assign(static_cast<size_t>(info.st_size), '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  return true;
}

void AnalyticsCache::Remove(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}
