#pragma once

#include <cstdint>
#include <vector>

namespace airplay {

// An audio stream's format as the library opened it.
struct AirtunesStreamFormat {
  int bitmask = 0;
  int second = 0;
};

class IAirtunesDataDecoder {
 public:
  virtual ~IAirtunesDataDecoder() = default;
  // The library's open result: the player's open result, or 0 / a negative error.
  virtual int Init(const AirtunesStreamFormat& format, int framesPerPacket) = 0;
  virtual bool Decode(std::vector<uint8_t>& bytes, uint32_t a, uint32_t b) = 0;
};

}  // namespace airplay
