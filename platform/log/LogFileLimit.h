#pragma once

#include <glog/logging.h>

#include <ctime>
#include <string>

namespace platform {

// Keeps at most a number of log files of one program in its folder, also while the program runs:
// it stands in front of glog's file logger and removes the oldest files each time glog has begun a
// new file. glog names a file by the second it begins in, and moves on to a new file at the first
// line after the current one holds `fileMegabytes`: a file that fills within the second it began
// in would be followed by one of the same name, which glog cannot make (it then reports that on
// stderr and drops lines until the second has passed). Such lines, and lines while no file could
// be made (at most kCreateAttemptsPerSecond of those go on to glog, which tries to make a file
// again after a number of them), are held back here, counted, and the count is written into the
// next file. glog owns it once it is set and calls it one line at a time under its own lock; it
// never owns the logger it stands in front of.
class LogFileLimit : public google::base::Logger {
 public:
  static constexpr unsigned kCreateAttemptsPerSecond = 32;

  LogFileLimit(google::base::Logger* files, std::string folder, std::string name, unsigned keep,
               unsigned fileMegabytes)
      : files_(files), folder_(std::move(folder)), name_(std::move(name)), keep_(keep), fileMegabytes_(fileMegabytes) {}

  void Write(bool forceFlush, time_t timestamp, const char* message, size_t length) override;
  void Flush() override { files_->Flush(); }
  google::uint32 LogSize() override { return files_->LogSize(); }

  // Removes the oldest regular files named "<name>.*" in `folder` until `keep` are left.
  static void RemoveOldLogs(const std::string& folder, const std::string& name, unsigned keep);

 private:
  // Whether the line must wait: glog would begin a file in the current file's second, or has no
  // file and has been given its lines for this second.
  bool HoldsBack(google::uint32 size, time_t timestamp);

  google::base::Logger* files_;
  const std::string folder_;
  const std::string name_;
  const unsigned keep_;
  const unsigned fileMegabytes_;
  bool hadFile_ = false;
  time_t fileSecond_ = 0;
  time_t attemptSecond_ = 0;
  unsigned attempts_ = 0;
  unsigned long long heldBack_ = 0;
};

}  // namespace platform
