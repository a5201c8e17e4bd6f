#pragma once

#include "core/ipc/Log.h"

// The debug log that keeps nothing.
class NoLog : public Log {
 public:
  void WriteMessage(const IPCMessage& message, int direction) override;
};
