#pragma once

#include <cstdint>
#include <memory>
#include <string>

// One received packet waiting for the worker: the bytes after the TCP length field (type byte and
// payload), shared with the server that read them, and the two addresses as dotted text.
struct ReceivedPacket {
  std::string peerText;
  std::string localText;
  std::shared_ptr<uint8_t[]> data;
  int32_t length = 0;
};
