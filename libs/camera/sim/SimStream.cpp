#include "libs/camera/sim/SimStream.h"

#include <algorithm>

#include "libs/camera/image/JpegEncoder.h"

namespace {

constexpr uint8_t kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                 {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
constexpr int kStampBits = 32;

uint8_t Luma(const uint8_t* rgb) {
  return static_cast<uint8_t>((66 * rgb[0] + 129 * rgb[1] + 25 * rgb[2] + 128) / 256 + 16);
}
uint8_t BlueDifference(const uint8_t* rgb) {
  return static_cast<uint8_t>((-38 * rgb[0] - 74 * rgb[1] + 112 * rgb[2] + 128) / 256 + 128);
}
uint8_t RedDifference(const uint8_t* rgb) {
  return static_cast<uint8_t>((112 * rgb[0] - 94 * rgb[1] - 18 * rgb[2] + 128) / 256 + 128);
}

}  // namespace

SimStream::SimStream(const CameraBackend::VideoFormat& format, std::chrono::microseconds interval,
                     std::shared_ptr<const std::atomic<bool>> present,
                     std::shared_ptr<const std::vector<uint8_t>> jpeg)
    : format_(format),
      present_(std::move(present)),
      jpeg_(format.formatCode == 1 ? std::move(jpeg) : nullptr),
      rgb_(static_cast<std::size_t>(format.width) * format.height * 3),
      clock_(interval) {
  const std::size_t row = static_cast<std::size_t>(format.width) * 3;
  for (uint32_t x = 0; x < format.width; ++x) std::copy_n(kBars[x * 8 / format.width], 3, &rgb_[x * 3]);
  for (uint32_t y = 1; y < format.height; ++y) std::copy_n(rgb_.begin(), row, rgb_.begin() + y * row);
}

void SimStream::Stamp(uint32_t number) {
  const uint32_t square = std::max<uint32_t>(format_.width / kStampBits, 1);
  const std::size_t row = static_cast<std::size_t>(format_.width) * 3;
  for (uint32_t y = 0; y < std::min(square, format_.height); ++y) {
    for (uint32_t x = 0; x < std::min(square * kStampBits, format_.width); ++x) {
      const bool one = (number >> (kStampBits - 1 - x / square)) & 1;
      std::fill_n(&rgb_[y * row + x * 3], 3, one ? 255 : 0);
    }
  }
}

void SimStream::Encode() {
  const std::size_t pixels = static_cast<std::size_t>(format_.width) * format_.height;
  if (format_.formatCode == 2) {
    // YUY2: luma per pixel, the colour differences of each pair's first pixel.
    sample_.resize(pixels * 2);
    for (std::size_t p = 0; p + 1 < pixels; p += 2) {
      const uint8_t* first = &rgb_[p * 3];
      sample_[p * 2] = Luma(first);
      sample_[p * 2 + 1] = BlueDifference(first);
      sample_[p * 2 + 2] = Luma(first + 3);
      sample_[p * 2 + 3] = RedDifference(first);
    }
    return;
  }
  if (format_.formatCode == 0) {
    // RGB24 as a device gives it: bottom-up, blue first.
    sample_.resize(pixels * 3);
    const std::size_t row = static_cast<std::size_t>(format_.width) * 3;
    for (uint32_t y = 0; y < format_.height; ++y) {
      const uint8_t* in = &rgb_[y * row];
      uint8_t* out = &sample_[(format_.height - 1 - y) * row];
      for (uint32_t x = 0; x < format_.width; ++x) {
        out[x * 3] = in[x * 3 + 2];
        out[x * 3 + 1] = in[x * 3 + 1];
        out[x * 3 + 2] = in[x * 3];
      }
    }
    return;
  }
  sample_ = JpegEncoder::EncodeRgb(rgb_.data(), format_.width, format_.height, 80);
}

CameraBackend::Stream::Next SimStream::Read(const uint8_t*& data, std::size_t& length) {
  if (!clock_.Wait()) return Next::Stopped;
  if (!present_->load()) return Next::Lost;
  if (jpeg_) {
    data = jpeg_->data();
    length = jpeg_->size();
    return Next::Sample;
  }
  Stamp(++number_);
  Encode();
  data = sample_.data();
  length = sample_.size();
  return Next::Sample;
}

void SimStream::Stop() { clock_.Stop(); }
