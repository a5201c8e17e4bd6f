#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
#include <x264.h>
}

#include "media/X264Stream.h"

struct SwsContext;

// Stretches a captured BGRX picture of any size to the stream's 1920 x 1080 I420, bicubic, without
// keeping the aspect ratio, into a packed picture (the Y, U and V planes one after another, rows
// without padding) that CopyToInput later hands to x264. Made again when the source size changes.
// One thread.
class FrameScaler {
 public:
  static constexpr std::size_t kLumaBytes = static_cast<std::size_t>(X264Stream::kWidth) * X264Stream::kHeight;
  static constexpr std::size_t kPictureBytes = kLumaBytes * 3 / 2;

  FrameScaler() = default;
  ~FrameScaler();
  FrameScaler(const FrameScaler&) = delete;
  FrameScaler& operator=(const FrameScaler&) = delete;

  // Rows of `width` x 4 bytes into the kPictureBytes at `target`; false when no scaler can be made
  // for the size.
  bool Scale(const uint8_t* pixels, int width, int height, uint8_t* target);
  // A packed picture made by Scale into x264's input picture.
  static void CopyToInput(const uint8_t* picture, x264_image_t& input);

 private:
  void Free();

  SwsContext* context_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};
