// Forwarders of the libavformat functions the program calls, which load the library at the first
// call (platform::DelayedLibrary).
extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/macros.h>
}

#include "platform/delayload/DelayedCall.h"

CORVANE_DELAYED_LIBRARY(AvFormat, "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR))

extern "C" {

const AVInputFormat* av_find_input_format(const char* short_name) {
  return CORVANE_DELAYED_CALL(AvFormat(), av_find_input_format)(short_name);
}

int av_read_frame(AVFormatContext* s, AVPacket* pkt) { return CORVANE_DELAYED_CALL(AvFormat(), av_read_frame)(s, pkt); }

int av_write_frame(AVFormatContext* s, AVPacket* pkt) { return CORVANE_DELAYED_CALL(AvFormat(), av_write_frame)(s, pkt); }

int av_write_trailer(AVFormatContext* s) { return CORVANE_DELAYED_CALL(AvFormat(), av_write_trailer)(s); }

AVFormatContext* avformat_alloc_context() { return CORVANE_DELAYED_CALL(AvFormat(), avformat_alloc_context)(); }

int avformat_alloc_output_context2(AVFormatContext** ctx, const AVOutputFormat* oformat, const char* format_name,
                                   const char* filename) {
  return CORVANE_DELAYED_CALL(AvFormat(), avformat_alloc_output_context2)(ctx, oformat, format_name, filename);
}

void avformat_close_input(AVFormatContext** s) { CORVANE_DELAYED_CALL(AvFormat(), avformat_close_input)(s); }

void avformat_free_context(AVFormatContext* s) { CORVANE_DELAYED_CALL(AvFormat(), avformat_free_context)(s); }

AVStream* avformat_new_stream(AVFormatContext* s, const AVCodec* c) {
  return CORVANE_DELAYED_CALL(AvFormat(), avformat_new_stream)(s, c);
}

int avformat_open_input(AVFormatContext** ps, const char* url, const AVInputFormat* fmt, AVDictionary** options) {
  return CORVANE_DELAYED_CALL(AvFormat(), avformat_open_input)(ps, url, fmt, options);
}

int avformat_write_header(AVFormatContext* s, AVDictionary** options) {
  return CORVANE_DELAYED_CALL(AvFormat(), avformat_write_header)(s, options);
}

int avio_closep(AVIOContext** s) { return CORVANE_DELAYED_CALL(AvFormat(), avio_closep)(s); }

void avio_flush(AVIOContext* s) { CORVANE_DELAYED_CALL(AvFormat(), avio_flush)(s); }

int avio_open(AVIOContext** s, const char* url, int flags) {
  return CORVANE_DELAYED_CALL(AvFormat(), avio_open)(s, url, flags);
}

}  // extern "C"
