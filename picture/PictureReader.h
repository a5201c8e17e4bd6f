#pragma once

#include <QImage>
#include <QSize>

#include <string>

// Reads a photo file as it is stored, without its EXIF turn. A photo larger than kMaxWidth x kMaxHeight is scaled
// down while it is decoded, so neither a big photo nor a header claiming a huge one is ever held at
// full size; the file itself is never written. Free of state; any thread.
class PictureReader {
 public:
  static constexpr int kMaxWidth = 5730;
  static constexpr int kMaxHeight = 3840;
  // A photo above the limit whose format cannot be scaled while decoding is decoded whole first,
  // up to this; a larger one is refused.
  static constexpr double kMaxWholeDecodePixels = 2.0 * kMaxWidth * kMaxHeight;

  // The decoded photo; a null image (one log line) when the file cannot be decoded.
  static QImage Read(const std::wstring& path);
  // `image` in a 32-bit format that QPainter draws fast and draws onto.
  static QImage Paintable(QImage image);
  // The size `stored` is decoded at.
  static QSize DecodedSize(const QSize& stored);
};
