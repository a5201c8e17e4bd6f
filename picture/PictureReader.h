#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <string>

// Reads a photo file as it is stored, without its EXIF turn. Every picture a window shows, the
// preview strip's thumbnails and the picture show's photos are decoded here, so one limit holds for
// them all: a picture whose stored size has more than kMaxStoredPixels is refused before any of it is
// decoded, whatever its format (a progressive JPEG and a grey PNG are decoded at full size by their
// readers, however small the size asked for). Below the limit, a photo larger than kMaxWidth x
// kMaxHeight is scaled down while, or right after, it is decoded; the file itself is never written.
// Free of state; any thread.
class PictureReader {
 public:
  static constexpr int kMaxWidth = 5730;
  static constexpr int kMaxHeight = 3840;
  // 50 million pixels: a 48 or 50 megapixel phone photo (8000 x 6000, 8160 x 6120) still shows.
  static constexpr int64_t kMaxStoredPixels = 50'000'000;

  // The decoded photo at DecodedSize; a null image (one log line) when the file cannot be decoded
  // or is refused.
  static QImage Read(const std::wstring& path);
  // The same at the size `fit` gives for the stored size.
  static QImage ReadScaled(const std::wstring& path, const std::function<QSize(const QSize& stored)>& fit);
  // `image` in a 32-bit format that QPainter draws fast and draws onto.
  static QImage Paintable(QImage image);
  // The size `stored` is decoded at.
  static QSize DecodedSize(const QSize& stored);
  // Whether a picture of this stored size may be decoded at all.
  static bool IsDecodable(const QSize& stored);
};
