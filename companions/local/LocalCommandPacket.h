#pragma once

#include <cstdint>
#include <string>

// One frame received from the local command peer, without its length: the message id and the
// JSON text as it arrived.
struct LocalCommandPacket {
  uint32_t id = 0;
  std::string data;
};
