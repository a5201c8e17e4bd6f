#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/YUV420Planes.h"

struct AVFrame;
struct SwsContext;

// Decoded pictures of any pixel format as the three 8-bit YUV 4:2:0 planes the video window takes:
// 4:2:0 8-bit pictures as they are, every other format (4:2:2, 4:4:4, 10 bits, ...) converted
// with libswscale, full-range formats read as their standard ones. The scaler is kept while size
// and format stay. Used by one thread.
class YUV420Converter {
 public:
  // The picture's planes, valid until the next call or until the frame goes; false when its format
  // cannot be converted.
  bool Convert(const AVFrame& frame, YUV420Planes& planes);

 private:
  // The scaler for the frame's size and format, remade when one of them changed.
  SwsContext* GetScaler(int width, int height, int format);

  std::shared_ptr<SwsContext> scaler_;
  int width_ = 0;
  int height_ = 0;
  int format_ = 0;
  std::vector<uint8_t> picture_;
};
