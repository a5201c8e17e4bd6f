#include "media/airplay/FFmpegAirtunesDataDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cstring>

#include "media/airplay/AudioFormatBitmask.h"
#include "platform/log/Log.h"

namespace airplay {
namespace {

bool SetExtraData(AVCodecContext* context, const std::vector<uint8_t>& bytes) {
  context->extradata = static_cast<uint8_t*>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (context->extradata == nullptr) {
    return false;
  }
  std::memcpy(context->extradata, bytes.data(), bytes.size());
  context->extradata_size = static_cast<int>(bytes.size());
  return true;
}

}  // namespace

FFmpegAirtunesDataDecoder::FFmpegAirtunesDataDecoder(std::unique_ptr<IPCMDataPlayer> player)
    : player_(std::move(player)) {}

FFmpegAirtunesDataDecoder::~FFmpegAirtunesDataDecoder() { Free(); }

void FFmpegAirtunesDataDecoder::Free() {
  swr_free(&resampler_);
  av_frame_free(&frame_);
  avcodec_free_context(&context_);
}

int FFmpegAirtunesDataDecoder::Init(const AirtunesStreamFormat& format, int framesPerPacket) {
  Free();
  const int rate = AudioFormatBitmask::SampleRate(format.bitmask);
  const int channels = AudioFormatBitmask::Channels(format.bitmask);
  const int bits = AudioFormatBitmask::BitsPerSample(format.bitmask);
  const AudioFormatBitmask::Kind kind = AudioFormatBitmask::CodecKind(format.bitmask);
  CLOG(INFO) << "format " << format.bitmask << ": kind " << kind << ", " << rate << " Hz, " << channels
             << " channels, " << bits << " bits, " << framesPerPacket << " frames a packet";
  if (rate == 0 || channels == 0) {
    CLOG(WARNING) << "format without a sample rate or channels refused";
    return 0;
  }
  const AVCodecID id =
      kind == AudioFormatBitmask::kPcm ? AV_CODEC_ID_PCM_S16LE
                                       : (kind == AudioFormatBitmask::kAlac ? AV_CODEC_ID_ALAC : AV_CODEC_ID_AAC);
  const AVCodec* codec = avcodec_find_decoder(id);
  if (codec == nullptr || (context_ = avcodec_alloc_context3(codec)) == nullptr) {
    CLOG(ERROR) << "no decoder for kind " << kind;
    return 0;
  }
  context_->sample_fmt = AV_SAMPLE_FMT_S16;
  context_->sample_rate = rate;
  av_channel_layout_default(&context_->ch_layout, channels);
  bool extra = true;
  switch (kind) {
    case AudioFormatBitmask::kAlac:
      context_->frame_size = framesPerPacket;
      context_->bits_per_coded_sample = bits;
      extra = SetExtraData(context_, AudioFormatBitmask::AlacConfig(framesPerPacket, bits, channels, rate));
      break;
    case AudioFormatBitmask::kAac:
      context_->frame_size = framesPerPacket;
      extra = SetExtraData(context_, AudioFormatBitmask::AacLcConfig(rate, channels));
      break;
    case AudioFormatBitmask::kAacEld:
      context_->frame_size = framesPerPacket;
      extra = SetExtraData(context_, AudioFormatBitmask::AacEldConfig(rate, channels));
      break;
    case AudioFormatBitmask::kPcm:
      break;
  }
  int result = extra ? avcodec_open2(context_, codec, nullptr) : AVERROR(ENOMEM);
  if (result < 0) {
    CLOG(WARNING) << "audio decoder does not open: " << result;
    Free();
    return result;
  }
  frame_ = av_frame_alloc();
  result = frame_ == nullptr ? AVERROR(ENOMEM)
                             : swr_alloc_set_opts2(&resampler_, &context_->ch_layout, AV_SAMPLE_FMT_S16,
                                                   context_->sample_rate, &context_->ch_layout, context_->sample_fmt,
                                                   context_->sample_rate, 0, nullptr);
  if (result >= 0) {
    result = swr_init(resampler_);
  }
  if (result < 0) {
    CLOG(WARNING) << "resampler does not open: " << result;
    Free();
    return result;
  }
  return player_->Open(bits, channels, rate) ? 1 : 0;
}

bool FFmpegAirtunesDataDecoder::Decode(std::vector<uint8_t>& bytes, uint32_t a, uint32_t b) {
  if (context_ == nullptr || bytes.empty()) {
    return false;
  }
  AVPacket* packet = av_packet_alloc();
  if (packet == nullptr || av_new_packet(packet, static_cast<int>(bytes.size())) < 0) {
    av_packet_free(&packet);
    return false;
  }
  std::memcpy(packet->data, bytes.data(), bytes.size());
  int result = avcodec_send_packet(context_, packet);
  av_packet_free(&packet);
  if (result < 0) {
    LOG_EVERY_N(WARNING, 50) << "FFmpegAirtunesDataDecoder::Decode packet refused: " << result;
    return false;
  }
  const int channels = context_->ch_layout.nb_channels;
  while ((result = avcodec_receive_frame(context_, frame_)) >= 0) {
    const int room = swr_get_out_samples(resampler_, frame_->nb_samples);
    if (room < 0) {
      av_frame_unref(frame_);
      return false;
    }
    output_.resize(static_cast<size_t>(room) * channels * 2);
    uint8_t* out = output_.data();
    const int converted =
        swr_convert(resampler_, &out, room, const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
    av_frame_unref(frame_);
    if (converted < 0) {
      return false;
    }
    player_->Play(output_.data(), static_cast<size_t>(converted) * channels * 2, a, b);
  }
  return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
}

}  // namespace airplay
