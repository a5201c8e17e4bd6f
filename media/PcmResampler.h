#pragma once

#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

// Turns decoded audio frames of any layout, sample format and rate into interleaved signed 16-bit
// stereo at 44.1 kHz, the one format the audio device is opened with. Follows changes of the input
// format between frames. Used by one thread at a time.
class PcmResampler {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;

  PcmResampler() = default;
  ~PcmResampler();
  PcmResampler(const PcmResampler&) = delete;
  PcmResampler& operator=(const PcmResampler&) = delete;

  // The PCM of the frame (possibly empty while the resampler fills its delay); false when the
  // frame's format cannot be converted.
  bool Convert(const AVFrame& frame, std::vector<uint8_t>& pcm);

 private:
  bool Configure(const AVFrame& frame);

  SwrContext* context_ = nullptr;
  int inRate_ = 0;
  int inFormat_ = -1;
  AVChannelLayout inLayout_{};
};
