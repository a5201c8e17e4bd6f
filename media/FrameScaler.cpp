#include "media/FrameScaler.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstdlib>

#include "platform/log/Log.h"

namespace {

// Width of plane 0 (Y), 1 (U) and 2 (V) of the stream's I420 picture, and where the plane begins
// in the packed picture.
int PlaneWidth(int plane) { return plane == 0 ? X264Stream::kWidth : X264Stream::kWidth / 2; }
std::size_t PlaneOffset(int plane) {
  return plane == 0 ? 0 : FrameScaler::kLumaBytes + (plane - 1) * FrameScaler::kLumaBytes / 4;
}

// A cache line: swscale's widest stores, and every plane of the packed picture starts on one.
constexpr std::size_t kPictureAlignment = 64;
static_assert(FrameScaler::kPictureBytes % kPictureAlignment == 0 &&
                  FrameScaler::kLumaBytes / 4 % kPictureAlignment == 0,
              "planes on cache lines");

}  // namespace

void FrameScaler::FreePicture::operator()(uint8_t* picture) const { std::free(picture); }

FrameScaler::Picture FrameScaler::NewPicture() {
  return Picture(static_cast<uint8_t*>(std::aligned_alloc(kPictureAlignment, kPictureBytes)));
}

FrameScaler::~FrameScaler() { Free(); }

void FrameScaler::Free() {
  if (context_ != nullptr) {
    sws_freeContext(context_);
    context_ = nullptr;
  }
}

bool FrameScaler::Scale(const uint8_t* rows, int width, int height, int pitch, uint8_t* target) {
  if (context_ == nullptr || width != width_ || height != height_) {
    Free();
    // Chroma from every source pixel: without it swscale first averages pixel pairs for the chroma
    // in plain C, with no vector code, which took 60 % of the stretch of a 4K screen.
    context_ = sws_getContext(width, height, AV_PIX_FMT_BGRA, X264Stream::kWidth, X264Stream::kHeight,
                              AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
    if (context_ == nullptr) {
      CLOG(ERROR) << "no scaler from " << width << "x" << height;
      return false;
    }
    width_ = width;
    height_ = height;
    CLOG(INFO) << "scaling " << width << "x" << height << " to " << X264Stream::kWidth << "x" << X264Stream::kHeight;
  }
  const uint8_t* source[1] = {rows};
  const int stride[1] = {pitch};
  uint8_t* planes[3] = {target + PlaneOffset(0), target + PlaneOffset(1), target + PlaneOffset(2)};
  const int strides[3] = {PlaneWidth(0), PlaneWidth(1), PlaneWidth(2)};
  sws_scale(context_, source, stride, 0, height, planes, strides);
  return true;
}

x264_image_t FrameScaler::InputOf(const uint8_t* picture) {
  x264_image_t image{};
  image.i_csp = X264_CSP_I420;
  image.i_plane = 3;
  for (int plane = 0; plane < 3; ++plane) {
    // x264 only reads its input; its interface has no const.
    image.plane[plane] = const_cast<uint8_t*>(picture) + PlaneOffset(plane);
    image.i_stride[plane] = PlaneWidth(plane);
  }
  return image;
}
