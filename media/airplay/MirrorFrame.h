#pragma once

#include <cstdint>

#include "media/YUV420Planes.h"

namespace airplay {

// One decoded picture in YUV 4:2:0, valid during the render call, with A and B of its packet.
struct MirrorFrame : YUV420Planes {
  int width = 0;
  int height = 0;
  uint32_t a = 0;
  uint32_t b = 0;
};

}  // namespace airplay
