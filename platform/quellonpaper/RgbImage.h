#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An 8-bit RGB picture, rows top to bottom without padding.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 3 bytes: R, G, B

  size_t PixelCount() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
};
