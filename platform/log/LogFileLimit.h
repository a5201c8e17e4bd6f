#pragma once

#include <glog/logging.h>

#include <string>

namespace platform {

// Keeps at most a number of log files of one program in its folder, also while the program runs:
// it stands in front of glog's file logger and removes the oldest files each time glog has moved
// on to a new file. glog owns it once it is set; it never owns the logger it stands in front of.
class LogFileLimit : public google::base::Logger {
 public:
  LogFileLimit(google::base::Logger* files, std::string folder, std::string name, unsigned keep)
      : files_(files), folder_(std::move(folder)), name_(std::move(name)), keep_(keep) {}

  void Write(bool forceFlush, time_t timestamp, const char* message, size_t length) override;
  void Flush() override { files_->Flush(); }
  google::uint32 LogSize() override { return files_->LogSize(); }

  // Removes the oldest regular files named "<name>.*" in `folder` until `keep` are left.
  static void RemoveOldLogs(const std::string& folder, const std::string& name, unsigned keep);

 private:
  google::base::Logger* files_;
  const std::string folder_;
  const std::string name_;
  const unsigned keep_;
  google::uint32 lastSize_ = 0;
};

}  // namespace platform
