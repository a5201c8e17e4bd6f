#pragma once

#include <glog/logging.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace platform {

// Keeps one program's log files in its folder within bounds, also while the program runs: it
// stands in front of glog's file logger and removes old files each time glog has begun a new file.
// Files are kept by age and size, not by how often the program started: newest first, while they
// are younger than kKeptDays and together take no more than the program's total, and never more
// than kMostFiles of them. glog names a file by the second it begins in, and moves on to a new file
// at the first line after the current one holds `fileMegabytes`: a file that fills within the
// second it began in would be followed by one of the same name, which glog cannot make (it then
// reports that on stderr and drops lines until the second has passed). Such lines, and lines while
// no file could be made (at most kCreateAttemptsPerSecond of those go on to glog, which tries to
// make a file again after a number of them), are held back here, counted, and the count is written
// into the next file. glog owns it once it is set and calls it one line at a time under its own
// lock; it never owns the logger it stands in front of.
class LogFileLimit : public google::base::Logger {
 public:
  static constexpr unsigned kCreateAttemptsPerSecond = 32;
  // A lesson's log is still there when the teacher reports what went wrong in it, weeks later.
  static constexpr unsigned kKeptDays = 30;
  // However small they are: the folder is read through at every new file.
  static constexpr unsigned kMostFiles = 1000;

  // The files of `name` take `totalMegabytes` together at most, each `fileMegabytes` at most.
  LogFileLimit(google::base::Logger* files, std::string folder, std::string name, unsigned totalMegabytes,
               unsigned fileMegabytes)
      : files_(files),
        folder_(std::move(folder)),
        name_(std::move(name)),
        totalMegabytes_(totalMegabytes),
        fileMegabytes_(fileMegabytes) {}

  void Write(bool forceFlush, time_t timestamp, const char* message, size_t length) override;
  void Flush() override { files_->Flush(); }
  google::uint32 LogSize() override { return files_->LogSize(); }

  // What the files of one log may take: `bytes` together, each counted as at most `fileBytes` (a
  // full file ends with the line that filled it), and `files` of them.
  struct Budget {
    uint64_t bytes;
    uint64_t fileBytes;
    unsigned files;
  };
  // Removes the regular files named "<name>.*" in `folder` that are older than kKeptDays, and,
  // oldest first, those beyond `budget`. With `newestOpen` the newest is the file being written,
  // counted as full, as it may grow so.
  static void RemoveOldLogs(const std::string& folder, const std::string& name, const Budget& budget,
                            bool newestOpen);

 private:
  // Whether the line must wait: glog would begin a file in the current file's second, or has no
  // file and has been given its lines for this second.
  bool HoldsBack(google::uint32 size, time_t timestamp);

  google::base::Logger* files_;
  const std::string folder_;
  const std::string name_;
  const unsigned totalMegabytes_;
  const unsigned fileMegabytes_;
  bool hadFile_ = false;
  time_t fileSecond_ = 0;
  time_t attemptSecond_ = 0;
  unsigned attempts_ = 0;
  unsigned long long heldBack_ = 0;
};

}  // namespace platform
