#include "media/StreamDecoder.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/log/Log.h"

namespace {

void FfmpegLogToVerbose(void* /*object*/, int level, const char* format, va_list arguments) {
  if (level > av_log_get_level()) {
    return;
  }
  char line[512];
  std::vsnprintf(line, sizeof line, format, arguments);
  VLOG(1) << "ffmpeg: " << line;
}

void RouteFfmpegLogOnce() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(FfmpegLogToVerbose); });
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Units that carry no picture: SPS, PPS, SEI, access unit delimiters.
bool OnlyParameterSets(AVCodecID codec, const uint8_t* data, size_t size) {
  if (codec != AV_CODEC_ID_H264) {
    return false;
  }
  bool any = false;
  for (size_t i = 0; i + 3 < size; ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
      const int type = data[i + 3] & 0x1F;
      if (type != 6 && type != 7 && type != 8 && type != 9) {
        return false;
      }
      any = true;
      i += 2;
    }
  }
  return any;
}

}  // namespace

StreamDecoder::StreamDecoder(AVCodecID codec) : codecId_(codec) {}

StreamDecoder::~StreamDecoder() {
  av_packet_free(&packet_);
  avcodec_free_context(&context_);
}

bool StreamDecoder::Open() {
  RouteFfmpegLogOnce();
  const AVCodec* codec = avcodec_find_decoder(codecId_);
  if (codec == nullptr) {
    CLOG(ERROR) << "no decoder for " << avcodec_get_name(codecId_);
    return false;
  }
  context_ = avcodec_alloc_context3(codec);
  packet_ = av_packet_alloc();
  if (context_ == nullptr || packet_ == nullptr) {
    CLOG(ERROR) << "out of memory for the " << codec->name << " decoder";
    return false;
  }
  context_->thread_count = 1;
  if (avcodec_open2(context_, codec, nullptr) < 0) {
    CLOG(ERROR) << "cannot open the " << codec->name << " decoder";
    return false;
  }
  CLOG(INFO) << codec->name << " decoder open";
  return true;
}

bool StreamDecoder::Decode(const uint8_t* data, size_t size, const std::function<void(Frame)>& sink) {
  if (context_ == nullptr || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
    return false;
  }
  av_packet_unref(packet_);
  packet_->data = const_cast<uint8_t*>(data);
  packet_->size = static_cast<int>(size);
  const int sent = avcodec_send_packet(context_, packet_);
  packet_->data = nullptr;
  packet_->size = 0;
  Drain(sink);
  if (sent < 0 && sent != AVERROR(EAGAIN) && !OnlyParameterSets(codecId_, data, size)) {
    LogRefusal(sent);
    return false;
  }
  return true;
}

void StreamDecoder::Drain(const std::function<void(Frame)>& sink) {
  for (;;) {
    Frame frame(av_frame_alloc());
    if (!frame || avcodec_receive_frame(context_, frame.get()) < 0) {
      return;
    }
    sink(std::move(frame));
  }
}

void StreamDecoder::LogRefusal(int error) {
  ++refused_;
  const int64_t now = NowMs();
  if (now - lastRefusalLogMs_ < 1000) {
    return;
  }
  lastRefusalLogMs_ = now;
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  CLOG(WARNING) << avcodec_get_name(codecId_) << " unit dropped (" << text << "); " << refused_
                << " dropped so far";
}
