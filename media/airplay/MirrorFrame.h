#pragma once

#include <cstdint>

namespace airplay {

// One decoded picture in YUV 4:2:0, valid during the render call, with A and B of its packet.
struct MirrorFrame {
  int width = 0;
  int height = 0;
  const uint8_t* y = nullptr;
  int yPitch = 0;
  const uint8_t* u = nullptr;
  int uPitch = 0;
  const uint8_t* v = nullptr;
  int vPitch = 0;
  uint32_t a = 0;
  uint32_t b = 0;
};

}  // namespace airplay
