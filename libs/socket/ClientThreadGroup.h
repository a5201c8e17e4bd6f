#pragma once

#include "libs/socket/ThreadGroupImpl.h"

namespace SocketNamespace {

// The one thread group on which every client stream of the process runs; made and started on first
// use and kept until the process ends. At the process's exit (exit, or a return from main) its
// threads end before what was made ahead of its first use is torn down, and it does not start
// again: a stream closed after that closes on the caller's thread. Safe to call from any thread.
ThreadGroupImpl& GetClientThreadGroup();

}  // namespace SocketNamespace
