#pragma once

#include <string>

#include "platform/log/Log.h"

// Logs "begin <name>" when an export starts and "end <name>" when it returns, at glog's verbose
// level 1 (GLOG_v=1 shows them). Lives on the export's stack.
namespace Slidara {

class LoggerPacking {
 public:
  explicit LoggerPacking(std::string name);
  ~LoggerPacking();
  LoggerPacking(const LoggerPacking&) = delete;
  LoggerPacking& operator=(const LoggerPacking&) = delete;

 private:
  std::string name_;
};

}  // namespace Slidara

// A log line of an export, under the export's own name.
#define SLIDARA_LOG(severity, exportName) LOG(severity) << "Slidara::" << (exportName) << " "
