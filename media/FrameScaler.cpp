#include "media/FrameScaler.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include "media/X264Stream.h"
#include "platform/log/Log.h"

FrameScaler::~FrameScaler() { Free(); }

void FrameScaler::Free() {
  if (context_ != nullptr) {
    sws_freeContext(context_);
    context_ = nullptr;
  }
}

bool FrameScaler::Scale(const uint8_t* pixels, int width, int height, x264_image_t& target) {
  if (context_ == nullptr || width != width_ || height != height_) {
    Free();
    context_ = sws_getContext(width, height, AV_PIX_FMT_BGRA, X264Stream::kWidth, X264Stream::kHeight,
                              AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (context_ == nullptr) {
      CLOG(ERROR) << "no scaler from " << width << "x" << height;
      return false;
    }
    width_ = width;
    height_ = height;
    CLOG(INFO) << "scaling " << width << "x" << height << " to " << X264Stream::kWidth << "x" << X264Stream::kHeight;
  }
  const uint8_t* source[1] = {pixels};
  const int stride[1] = {width * 4};
  sws_scale(context_, source, stride, 0, height, target.plane, target.i_stride);
  return true;
}
