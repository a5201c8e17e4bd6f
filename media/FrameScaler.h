#pragma once

#include <cstdint>

extern "C" {
#include <x264.h>
}

struct SwsContext;

// Stretches a captured BGRX picture of any size to the encoder's 1920 x 1080 I420 input, bicubic,
// without keeping the aspect ratio. Made again when the source size changes. One thread.
class FrameScaler {
 public:
  FrameScaler() = default;
  ~FrameScaler();
  FrameScaler(const FrameScaler&) = delete;
  FrameScaler& operator=(const FrameScaler&) = delete;

  // False when no scaler can be made for the size.
  bool Scale(const uint8_t* pixels, int width, int height, x264_image_t& target);

 private:
  void Free();

  SwsContext* context_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};
