#pragma once

#include <memory>
#include <string>

#include "core/ipc/IPCMessage.h"

// The debug log of a pipe client: receives every message read (direction 0) or written
// (direction 1). Owned and called by one client, on that client's thread.
class Log {
 public:
  static constexpr int kRead = 0;
  static constexpr int kWritten = 1;

  virtual ~Log() = default;
  virtual void WriteMessage(const IPCMessage& message, int direction) = 0;
};

// A SimpleLog writing into `folder` when `type` is exactly "SimpleLog", else a NoLog.
std::unique_ptr<Log> CreateLogByType(const std::wstring& type, const std::string& folder);
