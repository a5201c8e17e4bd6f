#pragma once

#include <cstdint>
#include <vector>

namespace airplay {

// One mirror packet as queued: 0 video data (AVCC access unit), 1 codec configuration (avcC).
struct MirrorPacket {
  uint8_t type = 0;
  uint32_t a = 0;
  uint32_t b = 0;
  std::vector<uint8_t> payload;
};

}  // namespace airplay
