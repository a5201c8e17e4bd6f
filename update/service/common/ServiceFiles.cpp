#include "update/service/common/ServiceFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"

namespace fs = std::filesystem;

std::vector<std::string> ServiceFiles::ListDirectoryFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code kindError;
    if (!it->is_directory(kindError)) {
      files.push_back(it->path().string());
    }
  }
  if (ec && ec != std::errc::no_such_file_or_directory) {
    std::cerr << "listing " << folder << " failed: " << ec.message() << std::endl;
  }
  return files;
}

std::string ServiceFiles::MakeAbsolutePath(const std::string& path) {
  const fs::path p(path);
  return p.is_absolute() ? path : (fs::path(CommonUtils::GetModuleDirectory()) / p).string();
}

bool ServiceFiles::PathExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool ServiceFiles::FileExists(const std::string& path) { return std::ifstream(path).is_open(); }

bool ServiceFiles::CreateDirectoryIfMissing(const std::string& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) {
    return true;
  }
  std::string made;
  for (const auto& part : fs::path(folder)) {
    made = (fs::path(made) / part).string();
    if (!fs::is_directory(made, ec) && ::mkdir(made.c_str(), 0755) != 0 && errno != EEXIST) {
      CLOG(ERROR) << "cannot make " << made << ", errno " << errno;
      return false;
    }
  }
  return fs::is_directory(folder, ec);
}

bool ServiceFiles::EnsureFile(const std::string& path) {
  const std::string parent = fs::path(path).parent_path().string();
  if (!parent.empty() && !CreateDirectoryIfMissing(parent)) {
    return false;
  }
  // Root's records: 0644 whatever umask the service was started with.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  const bool made = fd >= 0 && ::fchmod(fd, 0644) == 0;
  if (fd >= 0) {
    ::close(fd);
  }
  return made;
}

std::string ServiceFiles::ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) {
    return text;
  }
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::vector<std::string> ServiceFiles::SplitAndTrim(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  if (text.empty()) {
    return pieces;
  }
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t first = piece.find_first_not_of(' ');
    piece = first == std::string::npos ? std::string() : piece.substr(first, piece.find_last_not_of(' ') - first + 1);
    pieces.push_back(piece);
    if (end == std::string::npos) {
      return pieces;
    }
    start = end + 1;
  }
}

bool ServiceFiles::IsPlainName(const std::string& name) {
  return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}
