#include "media/airplay/FFmpegMirrorDataDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstring>

#include "platform/log/Log.h"

namespace airplay {
FFmpegMirrorDataDecoder::FFmpegMirrorDataDecoder(RenderFunction render)
    : render_(std::move(render)), packet_(av_packet_alloc()), frame_(av_frame_alloc()) {}

FFmpegMirrorDataDecoder::~FFmpegMirrorDataDecoder() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
}

bool FFmpegMirrorDataDecoder::Decode(MirrorPacket& packet) {
  switch (packet.type) {
    case 1:
      return OpenCodec(packet.payload);
    case 0:
      return DecodeAccessUnit(packet);
    default:
      return false;
  }
}

bool FFmpegMirrorDataDecoder::OpenCodec(const std::vector<uint8_t>& config) {
  context_.reset();
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* context = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
  if (context == nullptr) {
    CLOG(ERROR) << "no H.264 decoder";
    return false;
  }
  std::shared_ptr<AVCodecContext> owned(context, [](AVCodecContext* c) { avcodec_free_context(&c); });
  if (!config.empty()) {
    context->extradata = static_cast<uint8_t*>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (context->extradata == nullptr) {
      return false;
    }
    std::memcpy(context->extradata, config.data(), config.size());
    context->extradata_size = static_cast<int>(config.size());
  }
  const int result = avcodec_open2(context, codec, nullptr);
  if (result < 0) {
    CLOG(WARNING) << "codec configuration of " << config.size() << " bytes does not open: " << result;
    return false;
  }
  context_ = owned;
  CLOG(INFO) << "codec configuration of " << config.size() << " bytes opened";
  return true;
}

bool FFmpegMirrorDataDecoder::DecodeAccessUnit(MirrorPacket& packet) {
  if (!context_) {
    LOG_EVERY_N(WARNING, 100) << "FFmpegMirrorDataDecoder::Decode video before a codec configuration dropped";
    return false;
  }
  if (packet_ == nullptr || av_new_packet(packet_, static_cast<int>(packet.payload.size())) < 0) {
    return false;
  }
  std::memcpy(packet_->data, packet.payload.data(), packet.payload.size());
  int result = avcodec_send_packet(context_.get(), packet_);
  av_packet_unref(packet_);
  if (result < 0) {
    LOG_EVERY_N(WARNING, 50) << "FFmpegMirrorDataDecoder::Decode access unit refused: " << result;
    return false;
  }
  for (;;) {
    result = avcodec_receive_frame(context_.get(), frame_);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
      return true;
    }
    if (result < 0) {
      LOG_EVERY_N(WARNING, 50) << "FFmpegMirrorDataDecoder::Decode decoding failed: " << result;
      return false;
    }
    const bool converted = ConvertToYUV420P(frame_, packet);
    av_frame_unref(frame_);
    if (!converted) {
      return false;
    }
  }
}

bool FFmpegMirrorDataDecoder::ConvertToYUV420P(const AVFrame* frame, const MirrorPacket& packet) {
  MirrorFrame out;
  if (!converter_.Convert(*frame, out)) {
    return false;
  }
  out.width = frame->width;
  out.height = frame->height;
  out.a = packet.a;
  out.b = packet.b;
  if (render_) {
    render_(out);
  }
  return true;
}

}  // namespace airplay
