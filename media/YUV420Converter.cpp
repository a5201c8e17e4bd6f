#include "media/YUV420Converter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "platform/log/Log.h"

namespace {

// swscale takes the full-range "J" formats as deprecated names of the standard ones.
AVPixelFormat StandardFormat(AVPixelFormat format) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
      return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
      return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
      return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
      return AV_PIX_FMT_YUV440P;
    default:
      return format;
  }
}

void SetPlanes(YUV420Planes& planes, const uint8_t* const data[], const int pitches[]) {
  planes.y = data[0];
  planes.yPitch = pitches[0];
  planes.u = data[1];
  planes.uPitch = pitches[1];
  planes.v = data[2];
  planes.vPitch = pitches[2];
}

}  // namespace

bool YUV420Converter::Convert(const AVFrame& frame, YUV420Planes& planes) {
  if (StandardFormat(static_cast<AVPixelFormat>(frame.format)) == AV_PIX_FMT_YUV420P) {
    SetPlanes(planes, frame.data, frame.linesize);
    return true;
  }
  SwsContext* scaler = GetScaler(frame.width, frame.height, frame.format);
  const int size = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, frame.width, frame.height, 4);
  if (scaler == nullptr || size <= 0) {
    return false;
  }
  picture_.resize(static_cast<size_t>(size));
  uint8_t* target[4] = {};
  int pitches[4] = {};
  av_image_fill_arrays(target, pitches, picture_.data(), AV_PIX_FMT_YUV420P, frame.width, frame.height, 4);
  sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, target, pitches);
  SetPlanes(planes, target, pitches);
  return true;
}

SwsContext* YUV420Converter::GetScaler(int width, int height, int format) {
  if (scaler_ && width == width_ && height == height_ && format == format_) {
    return scaler_.get();
  }
  scaler_.reset();
  SwsContext* scaler = sws_getContext(width, height, StandardFormat(static_cast<AVPixelFormat>(format)), width, height,
                                      AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (scaler == nullptr) {
    return nullptr;
  }
  scaler_.reset(scaler, sws_freeContext);
  width_ = width;
  height_ = height;
  format_ = format;
  CLOG(INFO) << "scaler for " << width << "x" << height << " format " << format;
  return scaler;
}
