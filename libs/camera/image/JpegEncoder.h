#pragma once

#include <cstdint>
#include <vector>

// Encodes a picture as a JPEG in memory with libjpeg-turbo. Stateless; any thread.
class JpegEncoder {
 public:
  // `rgb`: width x height pixels, top row first, red first. Empty when libjpeg fails.
  static std::vector<uint8_t> EncodeRgb(const uint8_t* rgb, uint32_t width, uint32_t height, int quality);
};
