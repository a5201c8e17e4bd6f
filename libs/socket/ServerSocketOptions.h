#pragma once

#include <cstdint>

#include "libs/socket/PackageFormat.h"

namespace SocketNamespace {

// What the owner of a server socket chooses.
struct ServerSocketOptions {
  // Most live connections; the listen backlog is this plus 1000.
  int32_t maxConnections = 4096;
  // Close a connection idle longer than this; 0 = never.
  uint32_t keepAliveSeconds = 60;
  // A connection that announces a larger whole package is closed before anything is allocated for
  // it; at most kMaxPackageSize.
  int64_t maxPackageSize = kMaxPackageSize;
};

}  // namespace SocketNamespace
