#pragma once

#include <cstdint>

// The three planes of an 8-bit YUV 4:2:0 picture with their pitches (bytes per row), as the video
// window takes them; the picture's owner keeps them valid.
struct YUV420Planes {
  const uint8_t* y = nullptr;
  int yPitch = 0;
  const uint8_t* u = nullptr;
  int uPitch = 0;
  const uint8_t* v = nullptr;
  int vPitch = 0;
};
