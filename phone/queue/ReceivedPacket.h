#pragma once

#include <cstdint>
#include <memory>

// One received packet waiting for the worker: the bytes after the TCP length field (type byte and
// payload), shared with the server that read them, and the two IPv4 addresses in network byte
// order, as the packet keeps them.
struct ReceivedPacket {
  uint32_t peerIp = 0;
  uint32_t localIp = 0;
  std::shared_ptr<uint8_t[]> data;
  int32_t length = 0;
};
