#include "platform/log/LogFileLimit.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace platform {

void LogFileLimit::Write(bool forceFlush, time_t timestamp, const char* message, size_t length) {
  files_->Write(forceFlush, timestamp, message, length);
  // glog starts a new file when the current one is full: its size then starts again from the
  // line just written. glog calls this under its own lock, one line at a time.
  const google::uint32 size = files_->LogSize();
  if (size < lastSize_) {
    RemoveOldLogs(folder_, name_, keep_);
  }
  lastSize_ = size;
}

void LogFileLimit::RemoveOldLogs(const std::string& folder, const std::string& name, unsigned keep) {
  namespace fs = std::filesystem;
  std::vector<fs::directory_entry> logs;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    if (!entry.is_symlink(ec) && entry.is_regular_file(ec) && file.rfind(name + ".", 0) == 0) {
      logs.push_back(entry);
    }
  }
  if (logs.size() <= keep) {
    return;
  }
  std::sort(logs.begin(), logs.end(), [](const auto& a, const auto& b) {
    std::error_code e1, e2;
    return a.last_write_time(e1) < b.last_write_time(e2);
  });
  for (size_t i = 0; i + keep < logs.size(); ++i) {
    fs::remove(logs[i].path(), ec);
  }
}

}  // namespace platform
