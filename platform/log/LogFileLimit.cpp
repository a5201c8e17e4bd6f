#include "platform/log/LogFileLimit.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace platform {

void LogFileLimit::Write(bool forceFlush, time_t timestamp, const char* message, size_t length) {
  const google::uint32 before = files_->LogSize();
  if (HoldsBack(before, timestamp)) {
    ++heldBack_;
    return;
  }
  files_->Write(forceFlush, timestamp, message, length);
  // A file holds at least the line just written: no size means glog could not make one, and the
  // line was lost.
  const google::uint32 size = files_->LogSize();
  if (size == 0 || (before != 0 && size >= before)) {
    return;
  }
  // A new file begun with this line: once a file was there, that is one more in the folder, which
  // keeps room for it to fill.
  if (hadFile_) {
    const uint64_t megabyte = 1 << 20;
    RemoveOldLogs(folder_, name_, {totalMegabytes_ * megabyte, fileMegabytes_ * megabyte, kMostFiles}, true);
  }
  hadFile_ = true;
  fileSecond_ = timestamp;
  if (heldBack_ > 0) {
    const std::string note = "LogFileLimit: " + std::to_string(heldBack_) +
                             " log lines left out: a log file filled within a second, or none could be made\n";
    heldBack_ = 0;
    files_->Write(forceFlush, timestamp, note.data(), note.size());
  }
}

bool LogFileLimit::HoldsBack(google::uint32 size, time_t timestamp) {
  if (size == 0) {
    // glog tries to make a file only every so many lines: a few of them each second are enough.
    if (timestamp != attemptSecond_) {
      attemptSecond_ = timestamp;
      attempts_ = 0;
    }
    return ++attempts_ > kCreateAttemptsPerSecond;
  }
  // A line of a thread that was slower to write may carry the second before the file's, the name
  // of the file before it. (A clock set back further holds nothing back: a name glog then fails
  // to take costs a second's lines at most.)
  return (size >> 20) >= fileMegabytes_ && (timestamp == fileSecond_ || timestamp + 1 == fileSecond_);
}

void LogFileLimit::RemoveOldLogs(const std::string& folder, const std::string& name, const Budget& budget,
                                 bool newestOpen) {
  namespace fs = std::filesystem;
  struct Log {
    fs::path path;
    fs::file_time_type written;
    uintmax_t size;
  };
  std::vector<Log> logs;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    if (!entry.is_symlink(ec) && entry.is_regular_file(ec) && file.rfind(name + ".", 0) == 0) {
      std::error_code timeError;
      std::error_code sizeError;
      logs.push_back({entry.path(), entry.last_write_time(timeError), entry.file_size(sizeError)});
    }
  }
  std::sort(logs.begin(), logs.end(), [](const Log& a, const Log& b) { return a.written > b.written; });
  const fs::file_time_type oldest = fs::file_time_type::clock::now() - std::chrono::hours(24 * kKeptDays);
  uint64_t taken = 0;
  unsigned kept = 0;
  for (size_t i = 0; i < logs.size(); ++i) {
    const Log& log = logs[i];
    const bool open = newestOpen && i == 0;
    taken += open ? budget.fileBytes : std::min<uint64_t>(log.size, budget.fileBytes);
    if (!open && (log.written < oldest || taken > budget.bytes || kept >= budget.files)) {
      fs::remove(log.path, ec);
    } else {
      ++kept;
    }
  }
}

}  // namespace platform
