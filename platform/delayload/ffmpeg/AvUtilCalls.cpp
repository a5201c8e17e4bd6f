// Forwarders of the libavutil functions the program calls, which load the library at the first
// call (platform::DelayedLibrary).
extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
}

#include "platform/delayload/DelayedCall.h"

CORVANE_DELAYED_LIBRARY(AvUtil, "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR))

extern "C" {

int av_channel_layout_compare(const AVChannelLayout* chl, const AVChannelLayout* chl1) {
  return CORVANE_DELAYED_CALL(AvUtil(), av_channel_layout_compare)(chl, chl1);
}

int av_channel_layout_copy(AVChannelLayout* dst, const AVChannelLayout* src) {
  return CORVANE_DELAYED_CALL(AvUtil(), av_channel_layout_copy)(dst, src);
}

void av_channel_layout_default(AVChannelLayout* ch_layout, int nb_channels) {
  CORVANE_DELAYED_CALL(AvUtil(), av_channel_layout_default)(ch_layout, nb_channels);
}

void av_channel_layout_uninit(AVChannelLayout* channel_layout) {
  CORVANE_DELAYED_CALL(AvUtil(), av_channel_layout_uninit)(channel_layout);
}

void av_dict_free(AVDictionary** m) { CORVANE_DELAYED_CALL(AvUtil(), av_dict_free)(m); }

int av_dict_set(AVDictionary** pm, const char* key, const char* value, int flags) {
  return CORVANE_DELAYED_CALL(AvUtil(), av_dict_set)(pm, key, value, flags);
}

AVFrame* av_frame_alloc() { return CORVANE_DELAYED_CALL(AvUtil(), av_frame_alloc)(); }

void av_frame_free(AVFrame** frame) { CORVANE_DELAYED_CALL(AvUtil(), av_frame_free)(frame); }

void av_frame_unref(AVFrame* frame) { CORVANE_DELAYED_CALL(AvUtil(), av_frame_unref)(frame); }

int av_image_fill_arrays(uint8_t* dst_data[4], int dst_linesize[4], const uint8_t* src, enum AVPixelFormat pix_fmt,
                         int width, int height, int align) {
  return CORVANE_DELAYED_CALL(AvUtil(), av_image_fill_arrays)(dst_data, dst_linesize, src, pix_fmt, width, height,
                                                              align);
}

int av_image_get_buffer_size(enum AVPixelFormat pix_fmt, int width, int height, int align) {
  return CORVANE_DELAYED_CALL(AvUtil(), av_image_get_buffer_size)(pix_fmt, width, height, align);
}

int av_log_get_level() { return CORVANE_DELAYED_CALL(AvUtil(), av_log_get_level)(); }

void av_log_set_callback(void (*callback)(void*, int, const char*, va_list)) {
  CORVANE_DELAYED_CALL(AvUtil(), av_log_set_callback)(callback);
}

void* av_mallocz(size_t size) { return CORVANE_DELAYED_CALL(AvUtil(), av_mallocz)(size); }

int av_reduce(int* dst_num, int* dst_den, int64_t num, int64_t den, int64_t max) {
  return CORVANE_DELAYED_CALL(AvUtil(), av_reduce)(dst_num, dst_den, num, den, max);
}

int64_t av_rescale_q(int64_t a, AVRational bq, AVRational cq) {
  return CORVANE_DELAYED_CALL(AvUtil(), av_rescale_q)(a, bq, cq);
}

int av_strerror(int errnum, char* errbuf, size_t errbuf_size) {
  return CORVANE_DELAYED_CALL(AvUtil(), av_strerror)(errnum, errbuf, errbuf_size);
}

}  // extern "C"
