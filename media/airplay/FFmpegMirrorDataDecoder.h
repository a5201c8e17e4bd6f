#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "media/YUV420Converter.h"
#include "media/airplay/IMirrorDataDecoder.h"
#include "media/airplay/MirrorFrame.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace airplay {

// H.264 of a mirror stream into YUV 4:2:0 pictures: a codec configuration (avcC) opens a new
// decoder; each access unit is decoded and every picture converted (YUV420Converter) and handed to
// the render function. Used by one worker thread.
class FFmpegMirrorDataDecoder : public IMirrorDataDecoder {
 public:
  using RenderFunction = std::function<void(const MirrorFrame&)>;

  explicit FFmpegMirrorDataDecoder(RenderFunction render);
  ~FFmpegMirrorDataDecoder() override;

  bool Decode(MirrorPacket& packet) override;

 private:
  bool OpenCodec(const std::vector<uint8_t>& config);
  bool DecodeAccessUnit(MirrorPacket& packet);
  bool ConvertToYUV420P(const AVFrame* frame, const MirrorPacket& packet);

  RenderFunction render_;
  std::shared_ptr<AVCodecContext> context_;
  AVPacket* packet_ = nullptr;  // each access unit's copy, padded as the decoder wants it
  AVFrame* frame_ = nullptr;
  YUV420Converter converter_;
};

}  // namespace airplay
