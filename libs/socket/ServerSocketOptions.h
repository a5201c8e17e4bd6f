#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libs/socket/PackageFormat.h"

namespace SocketNamespace {

// What the owner of a server socket chooses.
struct ServerSocketOptions {
  // Most live connections; the listen backlog is this plus 1000.
  int32_t maxConnections = 4096;
  // Most live connections from one peer address; 0 = no limit of its own.
  int32_t maxConnectionsPerAddress = 0;
  // Peer addresses (numeric) that are expected: their connections are held only to
  // maxConnectionsPerAddress, never to maxConnections, which bounds the connections of all other
  // addresses together. So however many addresses others use, the expected peers get their places.
  std::vector<std::string> expectedAddresses;
  // Close a connection idle longer than this; 0 = never.
  uint32_t keepAliveSeconds = 60;
  // Close a connection that has not completed the package it began this long ago (a peer that
  // trickles bytes is never idle); 0 = never.
  uint32_t packageSeconds = 0;
  // A connection that announces a larger whole package is closed before anything is allocated for
  // it; at most kMaxPackageSize. A smaller package's memory grows with the bytes that arrive.
  int64_t maxPackageSize = kMaxPackageSize;
  // A connection with this many bytes of answers unsent is read no further until they drain;
  // 0 = read regardless.
  int64_t readPauseBytes = 0;
  // No log line for each accept and close: for an owner whose peers anyone on the network may be,
  // and that logs what they do within a bound of its own.
  bool quietConnections = false;
};

}  // namespace SocketNamespace
