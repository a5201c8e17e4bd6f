#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" {
#include <x264.h>
}

#include "media/X264Stream.h"

struct SwsContext;

// Stretches a captured BGRX picture of any size to the stream's 1920 x 1080 I420, bicubic (the
// chroma filtered from every pixel), without keeping the aspect ratio, into a packed picture (the
// Y, U and V planes one after another, rows without padding) whose planes x264 then reads where
// they are. Made again when the source size changes. One thread.
class FrameScaler {
 public:
  static constexpr std::size_t kLumaBytes = static_cast<std::size_t>(X264Stream::kWidth) * X264Stream::kHeight;
  static constexpr std::size_t kPictureBytes = kLumaBytes * 3 / 2;

  struct FreePicture {
    void operator()(uint8_t* picture) const;
  };
  using Picture = std::unique_ptr<uint8_t[], FreePicture>;

  FrameScaler() = default;
  ~FrameScaler();
  FrameScaler(const FrameScaler&) = delete;
  FrameScaler& operator=(const FrameScaler&) = delete;

  // kPictureBytes for Scale, aligned so that the scaler's vector code may write every plane; null
  // when there is no memory.
  static Picture NewPicture();
  // Rows of `width` x 4 bytes, `pitch` bytes apart, into the kPictureBytes at `target`; false when
  // no scaler can be made for the size.
  bool Scale(const uint8_t* rows, int width, int height, int pitch, uint8_t* target);
  // x264's view of a packed picture made by Scale: its planes point into `picture`.
  static x264_image_t InputOf(const uint8_t* picture);

 private:
  void Free();

  SwsContext* context_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};
