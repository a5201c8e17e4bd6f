#include "media/FrameScaler.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstring>

#include "platform/log/Log.h"

namespace {

// Width and height of plane 0 (Y), 1 (U) and 2 (V) of the stream's I420 picture.
int PlaneWidth(int plane) { return plane == 0 ? X264Stream::kWidth : X264Stream::kWidth / 2; }
int PlaneHeight(int plane) { return plane == 0 ? X264Stream::kHeight : X264Stream::kHeight / 2; }

}  // namespace

FrameScaler::~FrameScaler() { Free(); }

void FrameScaler::Free() {
  if (context_ != nullptr) {
    sws_freeContext(context_);
    context_ = nullptr;
  }
}

bool FrameScaler::Scale(const uint8_t* pixels, int width, int height, uint8_t* target) {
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
  uint8_t* planes[3] = {target, target + kLumaBytes, target + kLumaBytes + kLumaBytes / 4};
  const int strides[3] = {PlaneWidth(0), PlaneWidth(1), PlaneWidth(2)};
  sws_scale(context_, source, stride, 0, height, planes, strides);
  return true;
}

void FrameScaler::CopyToInput(const uint8_t* picture, x264_image_t& input) {
  for (int plane = 0; plane < 3; ++plane) {
    const int width = PlaneWidth(plane);
    for (int row = 0; row < PlaneHeight(plane); ++row, picture += width) {
      std::memcpy(input.plane[plane] + static_cast<std::ptrdiff_t>(row) * input.i_stride[plane], picture, width);
    }
  }
}
