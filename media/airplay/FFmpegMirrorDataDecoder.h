#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "media/airplay/IMirrorDataDecoder.h"
#include "media/airplay/MirrorFrame.h"

struct AVCodecContext;
struct AVFrame;
struct SwsContext;

namespace airplay {

// H.264 of a mirror stream into YUV 4:2:0 pictures: a codec configuration (avcC) opens a new
// decoder; each access unit is decoded and every picture converted (full-range formats read as
// their standard ones) and handed to the render function. Used by one worker thread.
class FFmpegMirrorDataDecoder : public IMirrorDataDecoder {
 public:
  using RenderFunction = std::function<void(const MirrorFrame&)>;

  explicit FFmpegMirrorDataDecoder(RenderFunction render);
  ~FFmpegMirrorDataDecoder() override;

  bool Decode(MirrorPacket& packet) override;

 private:
  bool OpenCodec(const std::vector<uint8_t>& config);
  bool DecodeAccessUnit(MirrorPacket& packet);
  // The scaler for the frame's size and format, remade when one of them changed.
  SwsContext* GetScaler(int width, int height, int format);
  bool ConvertToYUV420P(const AVFrame* frame, const MirrorPacket& packet);

  RenderFunction render_;
  std::shared_ptr<AVCodecContext> context_;
  AVFrame* frame_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int format_ = 0;
  std::shared_ptr<SwsContext> scaler_;
  std::vector<uint8_t> picture_;
};

}  // namespace airplay
