#pragma once

#include <cstdint>
#include <functional>

extern "C" {
#include <x264.h>
}

// One libx264 encoder for the screen stream: 1920 x 1080 I420 at 25 pictures a second, preset
// "veryfast", tune "zerolatency", profile "main", one thread, average bitrate with SPS and PPS
// before every key frame. Every opening starts a new coded sequence. Not thread-safe: its owner
// serialises the calls.
class X264Stream {
 public:
  static constexpr int kWidth = 1920;
  static constexpr int kHeight = 1080;
  static constexpr int kFrameRate = 25;

  // Rates in kbit/s as x264 reads them.
  struct Rates {
    int target = 0;
    int vbvMax = 0;
    int vbvBuffer = 0;
  };

  X264Stream();
  ~X264Stream();
  X264Stream(const X264Stream&) = delete;
  X264Stream& operator=(const X264Stream&) = delete;

  // Opens with the rates; false (and closed) when x264 refuses.
  bool Open(const Rates& rates);
  // Closes and opens again with a new target and maximum; the buffer size stays.
  bool Reopen(int target, int vbvMax);
  void Close();
  bool IsOpen() const { return encoder_ != nullptr; }
  Rates CurrentRates() const;
  // Successful openings since construction: each starts a new coded sequence.
  int Openings() const { return openings_; }

  // Encodes the 1920 x 1080 I420 picture whose planes `image` points at (as a key frame when
  // `keyFrame`) and hands each NAL unit, in order and with its start code, to `sink`; `sink`
  // returning false skips the rest of the picture's units. x264 copies the planes before its
  // encoding: they need to stay only during the call. The number of NAL units, or -1 on an encoder
  // error.
  int Encode(const x264_image_t& image, bool keyFrame, const std::function<bool(const uint8_t*, int)>& sink);

 private:
  x264_param_t param_{};
  x264_t* encoder_ = nullptr;
  int64_t pts_ = 0;
  int openings_ = 0;
};
