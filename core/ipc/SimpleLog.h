#pragma once

#include <string>

#include "core/ipc/Log.h"

// The debug log that appends a dump of every message to
// "ZOVEro_Debug_<executable file name>_<creation time>.log" in its folder.
class SimpleLog : public Log {
 public:
  explicit SimpleLog(const std::string& folder);
  void WriteMessage(const IPCMessage& message, int direction) override;

 private:
  std::string executableName_;
  std::string filePath_;
};
