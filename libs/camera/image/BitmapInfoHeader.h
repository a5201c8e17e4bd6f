#pragma once

#include <cstdint>

// The 40-byte bitmap info header that describes a sample to the host and heads a BMP file's pixels.
struct BitmapInfoHeader {
  uint32_t size;
  int32_t width;
  int32_t height;  // positive: rows bottom-up
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;  // 0 for plain RGB, else the four-character code of the format
  uint32_t imageSize;
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
  uint32_t colorsUsed;
  uint32_t colorsImportant;

  // The header of a sample in the format with the code `formatCode` (0 RGB24, 1 MJPG, 2 YUY2).
  static BitmapInfoHeader For(uint32_t width, uint32_t height, uint16_t bitCount, uint16_t formatCode,
                              uint32_t imageSize);
};
static_assert(sizeof(BitmapInfoHeader) == 40, "BitmapInfoHeader keeps the size hosts read");
