#include "media/PcmResampler.h"

#include "platform/log/Log.h"

PcmResampler::~PcmResampler() {
  swr_free(&context_);
  av_channel_layout_uninit(&inLayout_);
}

bool PcmResampler::Configure(const AVFrame& frame) {
  if (context_ != nullptr && frame.sample_rate == inRate_ && frame.format == inFormat_ &&
      av_channel_layout_compare(&frame.ch_layout, &inLayout_) == 0) {
    return true;
  }
  swr_free(&context_);
  av_channel_layout_uninit(&inLayout_);
  AVChannelLayout in{};
  if (frame.ch_layout.nb_channels <= 0 || frame.sample_rate <= 0) {
    return false;
  }
  if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&in, frame.ch_layout.nb_channels);
  } else if (av_channel_layout_copy(&in, &frame.ch_layout) < 0) {
    return false;
  }
  AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
  if (swr_alloc_set_opts2(&context_, &out, AV_SAMPLE_FMT_S16, kRate, &in,
                          static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr) < 0 ||
      swr_init(context_) < 0) {
    av_channel_layout_uninit(&in);
    swr_free(&context_);
    CLOG(ERROR) << "cannot convert audio of " << frame.ch_layout.nb_channels << " channels at "
                << frame.sample_rate << " Hz";
    return false;
  }
  av_channel_layout_copy(&inLayout_, &frame.ch_layout);
  av_channel_layout_uninit(&in);
  inRate_ = frame.sample_rate;
  inFormat_ = frame.format;
  CLOG(INFO) << "audio of " << frame.ch_layout.nb_channels << " channels at " << inRate_
             << " Hz is played as stereo at " << kRate << " Hz";
  return true;
}

bool PcmResampler::Convert(const AVFrame& frame, std::vector<uint8_t>& pcm) {
  pcm.clear();
  if (!Configure(frame)) {
    return false;
  }
  const int capacity = swr_get_out_samples(context_, frame.nb_samples);
  if (capacity < 0) {
    return false;
  }
  pcm.resize(static_cast<size_t>(capacity) * kChannels * sizeof(int16_t));
  uint8_t* out = pcm.data();
  const int samples = swr_convert(context_, &out, capacity, const_cast<const uint8_t**>(frame.extended_data),
                                  frame.nb_samples);
  if (samples < 0) {
    pcm.clear();
    return false;
  }
  pcm.resize(static_cast<size_t>(samples) * kChannels * sizeof(int16_t));
  return true;
}
