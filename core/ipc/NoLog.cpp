#include "core/ipc/NoLog.h"

void NoLog::WriteMessage(const IPCMessage& message, int direction) {}
