#pragma once

#include <string>

#include "core/ipc/IPCMessage.h"

// The debug log's text of one message: length, type bytes and content. Values of "password"
// members in a byte message are replaced by "set", so no secret reaches the file.
std::string FormatIPCMessageDump(const IPCMessage& message);
