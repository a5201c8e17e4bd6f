#pragma once

#include <cstdint>

// The 3 x 3 filters over bottom-up bitmaps, every byte against the bytes one pixel (3 bytes) and one
// row away, edges repeated. Stateless; callable from any thread.
class ImageFilter {
 public:
  enum Mode : uint16_t { kSharpen = 0, kSmooth = 1 };

  // Filters in place; rows are width x bitCount / 8 bytes. Fewer than 8 bits per pixel: unchanged.
  static void Apply(uint8_t* image, uint32_t width, uint32_t height, uint16_t bitCount, Mode mode);
};
