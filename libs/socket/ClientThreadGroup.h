#pragma once

#include "libs/socket/ThreadGroupImpl.h"

namespace SocketNamespace {

// The one thread group on which every client stream of the process runs; made and started on first
// use and kept until the process ends. Safe to call from any thread.
ThreadGroupImpl& GetClientThreadGroup();

}  // namespace SocketNamespace
