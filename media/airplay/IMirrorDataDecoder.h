#pragma once

#include "media/airplay/MirrorPacket.h"

namespace airplay {

class IMirrorDataDecoder {
 public:
  virtual ~IMirrorDataDecoder() = default;
  // False when the packet gave no picture (no configuration yet, bad data, unknown type).
  virtual bool Decode(MirrorPacket& packet) = 0;
};

}  // namespace airplay
