#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <string>

// Reads a photo file as it is stored, without its EXIF turn. Every picture a window shows, the
// preview strip's thumbnails and the picture show's photos are decoded here, so that one set of
// bounds holds for them all, whatever the file says of itself: a file above kMaxFileBytes is not
// read; the bytes read are scanned (PictureScan) and refused when any image the decoder would make
// (the canvas, each frame, each sub-image) holds more than kMaxStoredPixels or the metadata it
// would keep is too large; the decoder then reads those same bytes, in the format the scan named.
// The picture itself is refused when it is thinner than 1 to kMaxAspectRatio. Below the bounds, a
// photo larger than kMaxWidth x kMaxHeight is scaled down while, or right after, it is decoded;
// the file itself is never written. One picture is decoded at a time in the process, which bounds
// what decoding takes at any moment. Any thread; it blocks, so not the GUI thread's.
class PictureReader {
 public:
  static constexpr int kMaxWidth = 5730;
  static constexpr int kMaxHeight = 3840;
  // 50 million pixels: a 48 or 50 megapixel phone photo (8000 x 6000, 8160 x 6120) still shows.
  static constexpr int64_t kMaxStoredPixels = 50'000'000;
  // What the cloud upload also takes: far above any phone photo.
  static constexpr int64_t kMaxFileBytes = int64_t{64} << 20;
  // A long screenshot (1080 x 46000) still shows.
  static constexpr int kMaxAspectRatio = 100;

  // The decoded photo at DecodedSize; a null image (one log line) when the file cannot be decoded
  // or is refused.
  static QImage Read(const std::wstring& path);
  // The same at the size `fit` gives for the stored size.
  static QImage ReadScaled(const std::wstring& path, const std::function<QSize(const QSize& stored)>& fit);
  // `image` in a 32-bit format that QPainter draws fast and draws onto.
  static QImage Paintable(QImage image);
  // The size `stored` is decoded at.
  static QSize DecodedSize(const QSize& stored);
  // Whether a picture of this stored size may be decoded at all: at most kMaxStoredPixels, and
  // no side more than kMaxAspectRatio times the other.
  static bool IsDecodable(const QSize& stored);

 private:
  // The file's bytes, unless it is larger than kMaxFileBytes or cannot be read.
  static bool ReadFile(const std::wstring& path, QByteArray& bytes);
};
