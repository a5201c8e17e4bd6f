#pragma once

#include <cstdint>

namespace SocketNamespace {

// What the owner of a client socket chooses.
struct ClientSocketOptions {
  // Send-queue byte limit of the client's stream.
  int64_t sendQueueLimit = 0x20000000;
  // Connect again on each timer tick while the stream is closed.
  bool autoReconnect = true;
  // Close the stream when it has been idle longer than this; 0 = never.
  uint32_t keepAliveSeconds = 60;
  // Period of the client's timer.
  int32_t checkIntervalSeconds = 5;
};

}  // namespace SocketNamespace
