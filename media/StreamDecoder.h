#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

// One FFmpeg decoder of the phone's stream (H.264 or AAC) that decodes each unit as it comes,
// without a parser, so a picture leaves as soon as its own unit is in. Units the decoder refuses
// are dropped, logged at most once a second. FFmpeg's own log goes to the verbose log. Used by one
// thread at a time.
class StreamDecoder {
 public:
  struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
  };
  using Frame = std::unique_ptr<AVFrame, FrameFree>;

  explicit StreamDecoder(AVCodecID codec);
  ~StreamDecoder();
  StreamDecoder(const StreamDecoder&) = delete;
  StreamDecoder& operator=(const StreamDecoder&) = delete;

  // False when the decoder cannot be found or opened.
  bool Open();
  // Decodes one non-empty unit and hands every frame that came out to `sink`. False when the
  // unit was refused; units of parameter sets only are not refusals even though FFmpeg reports
  // them as errors.
  bool Decode(const uint8_t* data, size_t size, const std::function<void(Frame)>& sink);
  // Units refused since the opening.
  uint64_t Refused() const { return refused_; }

 private:
  void Drain(const std::function<void(Frame)>& sink);
  void LogRefusal(int error);

  const AVCodecID codecId_;
  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  uint64_t refused_ = 0;
  int64_t lastRefusalLogMs_ = -1000000;
};
