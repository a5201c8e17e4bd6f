#pragma once

#include "platform/quellonpaper/RgbImage.h"

// JPEG files in and out through libjpeg. Any thread; no state.
class JpegFile {
 public:
  // Pictures larger than this are refused before any pixel memory is taken.
  static constexpr size_t kMaxPixels = 30000000;

  // False (and `image` empty) when the file is missing, is no decodable JPEG or is too large.
  static bool Read(const char* path, RgbImage& image);
  // False when the file cannot be written completely; a partly written file is removed.
  static bool Write(const char* path, const RgbImage& image, int quality);
};
