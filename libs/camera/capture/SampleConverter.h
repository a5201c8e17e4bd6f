#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "libs/camera/image/BitmapInfoHeader.h"
#include "platform/log/LogRateLimit.h"

// Turns the device's samples into what a grabber asks for: bottom-up BGR24 (MJPG decoded, YUY2
// converted) or the device's bytes as they come. Made per stream; its buffer is allocated once,
// and the streaming thread that owns it converts without allocating.
class SampleConverter {
 public:
  enum FormatCode : uint16_t { kRgb24 = 0, kMjpg = 1, kYuy2 = 2 };

  // `deviceFormat` and `bitCount` describe the device's samples; `toRgb24` asks for BGR24.
  SampleConverter(uint32_t width, uint32_t height, uint16_t bitCount, FormatCode deviceFormat, bool toRgb24);

  // The sample as the grabber wants it (this converter's buffer, or `sample` itself), valid until
  // the next call; null for a sample that is damaged or of the wrong size, which is dropped.
  const uint8_t* Convert(const uint8_t* sample, std::size_t length, std::size_t& convertedLength);

  // The header of converted samples; for raw samples the image size is
  // width x height x bit count / 8, as the device's format gives it.
  const BitmapInfoHeader& Header() const { return header_; }

 private:
  bool ConvertYuy2(const uint8_t* sample, std::size_t length);
  void Drop(const char* why, std::size_t length);

  const uint32_t width_;
  const uint32_t height_;
  const FormatCode deviceFormat_;
  const bool toRgb24_;
  BitmapInfoHeader header_;
  std::vector<uint8_t> rgb_;
  platform::LogRateLimit dropLog_;
};
