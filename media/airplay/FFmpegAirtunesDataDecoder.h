#pragma once

#include <memory>
#include <vector>

#include "media/airplay/IAirtunesDataDecoder.h"
#include "media/airplay/IPCMDataPlayer.h"

struct AVCodecContext;
struct AVFrame;
struct SwrContext;

namespace airplay {

// A stream's sound (PCM, ALAC, AAC or AAC-ELD, by the format bitmask) into interleaved signed
// 16-bit PCM for the player. The output buffer is sized for each decoded frame. Used by one thread.
class FFmpegAirtunesDataDecoder : public IAirtunesDataDecoder {
 public:
  explicit FFmpegAirtunesDataDecoder(std::unique_ptr<IPCMDataPlayer> player);
  ~FFmpegAirtunesDataDecoder() override;

  int Init(const AirtunesStreamFormat& format, int framesPerPacket) override;
  bool Decode(std::vector<uint8_t>& bytes, uint32_t a, uint32_t b) override;

 private:
  void Free();

  std::unique_ptr<IPCMDataPlayer> player_;
  AVCodecContext* context_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVFrame* frame_ = nullptr;
  std::vector<uint8_t> output_;
};

}  // namespace airplay
