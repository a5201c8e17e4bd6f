// Forwarders of the libavcodec functions the program calls, which load the library at the first
// call (platform::DelayedLibrary).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/macros.h>
}

#include "platform/delayload/DelayedCall.h"

CORVANE_DELAYED_LIBRARY(AvCodec, "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR))

extern "C" {

int av_new_packet(AVPacket* pkt, int size) { return CORVANE_DELAYED_CALL(AvCodec(), av_new_packet)(pkt, size); }

AVPacket* av_packet_alloc() { return CORVANE_DELAYED_CALL(AvCodec(), av_packet_alloc)(); }

void av_packet_free(AVPacket** pkt) { CORVANE_DELAYED_CALL(AvCodec(), av_packet_free)(pkt); }

void av_packet_unref(AVPacket* pkt) { CORVANE_DELAYED_CALL(AvCodec(), av_packet_unref)(pkt); }

AVCodecContext* avcodec_alloc_context3(const AVCodec* codec) {
  return CORVANE_DELAYED_CALL(AvCodec(), avcodec_alloc_context3)(codec);
}

const AVCodec* avcodec_find_decoder(enum AVCodecID id) {
  return CORVANE_DELAYED_CALL(AvCodec(), avcodec_find_decoder)(id);
}

void avcodec_free_context(AVCodecContext** avctx) { CORVANE_DELAYED_CALL(AvCodec(), avcodec_free_context)(avctx); }

const char* avcodec_get_name(enum AVCodecID id) { return CORVANE_DELAYED_CALL(AvCodec(), avcodec_get_name)(id); }

int avcodec_open2(AVCodecContext* avctx, const AVCodec* codec, AVDictionary** options) {
  return CORVANE_DELAYED_CALL(AvCodec(), avcodec_open2)(avctx, codec, options);
}

int avcodec_receive_frame(AVCodecContext* avctx, AVFrame* frame) {
  return CORVANE_DELAYED_CALL(AvCodec(), avcodec_receive_frame)(avctx, frame);
}

int avcodec_send_packet(AVCodecContext* avctx, const AVPacket* avpkt) {
  return CORVANE_DELAYED_CALL(AvCodec(), avcodec_send_packet)(avctx, avpkt);
}

}  // extern "C"
