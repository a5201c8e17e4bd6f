// Forwarders of the libswresample functions the program calls, which load the library at the first
// call (platform::DelayedLibrary).
extern "C" {
#include <libavutil/macros.h>
#include <libswresample/swresample.h>
}

#include "platform/delayload/DelayedCall.h"

CORVANE_DELAYED_LIBRARY(SwResample, "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR))

extern "C" {

int swr_alloc_set_opts2(struct SwrContext** ps, AVChannelLayout* out_ch_layout, enum AVSampleFormat out_sample_fmt,
                        int out_sample_rate, AVChannelLayout* in_ch_layout, enum AVSampleFormat in_sample_fmt,
                        int in_sample_rate, int log_offset, void* log_ctx) {
  return CORVANE_DELAYED_CALL(SwResample(), swr_alloc_set_opts2)(ps, out_ch_layout, out_sample_fmt, out_sample_rate,
                                                                 in_ch_layout, in_sample_fmt, in_sample_rate,
                                                                 log_offset, log_ctx);
}

int swr_convert(struct SwrContext* s, uint8_t** out, int out_count, const uint8_t** in, int in_count) {
  return CORVANE_DELAYED_CALL(SwResample(), swr_convert)(s, out, out_count, in, in_count);
}

void swr_free(struct SwrContext** s) { CORVANE_DELAYED_CALL(SwResample(), swr_free)(s); }

int swr_get_out_samples(struct SwrContext* s, int in_samples) {
  return CORVANE_DELAYED_CALL(SwResample(), swr_get_out_samples)(s, in_samples);
}

int swr_init(struct SwrContext* s) { return CORVANE_DELAYED_CALL(SwResample(), swr_init)(s); }

}  // extern "C"
