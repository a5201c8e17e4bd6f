#include "libs/camera/capture/SampleConverter.h"

#include <algorithm>
#include <chrono>

#include "libs/camera/image/JpegDecoder.h"
#include "platform/log/Log.h"

namespace {

uint8_t ClampByte(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// One pixel from BT.601 video-range Y'CbCr, in integer arithmetic, stored B, G, R.
void StoreBgr(int y, int cb, int cr, uint8_t* out) {
  const int c = 298 * (y - 16), d = cb - 128, e = cr - 128;
  out[0] = ClampByte((c + 516 * d + 128) >> 8);
  out[1] = ClampByte((c - 100 * d - 208 * e + 128) >> 8);
  out[2] = ClampByte((c + 409 * e + 128) >> 8);
}

}  // namespace

SampleConverter::SampleConverter(uint32_t width, uint32_t height, uint16_t bitCount, FormatCode deviceFormat,
                                 bool toRgb24)
    : width_(width),
      height_(height),
      deviceFormat_(deviceFormat),
      toRgb24_(toRgb24 && deviceFormat != kRgb24),
      dropLog_(5, std::chrono::seconds(10)) {
  const uint32_t rgbSize = width * height * 3;
  if (toRgb24_) {
    rgb_.resize(rgbSize);
    header_ = BitmapInfoHeader::For(width, height, 24, kRgb24, rgbSize);
  } else {
    header_ = BitmapInfoHeader::For(width, height, bitCount, deviceFormat, width * height * bitCount / 8);
  }
}

const uint8_t* SampleConverter::Convert(const uint8_t* sample, std::size_t length, std::size_t& convertedLength) {
  if (!toRgb24_) {
    convertedLength = length;
    return sample;
  }
  if (deviceFormat_ == kMjpg) {
    if (!JpegDecoder::DecodeBottomUpBgr(sample, length, width_, height_, rgb_.data())) {
      Drop("a damaged MJPG sample or one of another size", length);
      return nullptr;
    }
  } else if (!ConvertYuy2(sample, length)) {
    Drop("a YUY2 sample of the wrong size", length);
    return nullptr;
  }
  convertedLength = rgb_.size();
  return rgb_.data();
}

bool SampleConverter::ConvertYuy2(const uint8_t* sample, std::size_t length) {
  const std::size_t rowIn = static_cast<std::size_t>(width_) * 2, rowOut = static_cast<std::size_t>(width_) * 3;
  if (width_ % 2 != 0 || length != rowIn * height_) return false;
  for (uint32_t row = 0; row < height_; ++row) {
    const uint8_t* in = sample + row * rowIn;
    uint8_t* out = rgb_.data() + (height_ - 1 - row) * rowOut;
    for (uint32_t pair = 0; pair < width_ / 2; ++pair, in += 4, out += 6) {
      StoreBgr(in[0], in[1], in[3], out);
      StoreBgr(in[2], in[1], in[3], out + 3);
    }
  }
  return true;
}

void SampleConverter::Drop(const char* why, std::size_t length) {
  uint64_t skipped = 0;
  if (dropLog_.Admit(skipped)) {
    CLOG(WARNING) << "dropped " << why << " (" << length << " bytes, " << width_ << "x" << height_ << ")"
                  << (skipped ? " after " + std::to_string(skipped) + " more" : std::string());
  }
}
