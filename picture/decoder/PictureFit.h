#pragma once

#include <QSize>

#include <cstdint>
#include <string>

// Which picture files are decoded at all and at what size: a photo for the picture windows and
// the picture show, or a preview thumbnail. The program and its decoding helper both follow it.
// Free of state; any thread.
class PictureFit {
 public:
  enum class Kind { kPhoto, kThumbnail };

  // What the cloud upload also takes: far above any phone photo.
  static constexpr int64_t kMaxFileBytes = int64_t{64} << 20;
  // 50 million pixels: a 48 or 50 megapixel phone photo (8000 x 6000, 8160 x 6120) still shows.
  static constexpr int64_t kMaxStoredPixels = 50'000'000;
  // A long screenshot (1080 x 46000) still shows.
  static constexpr int kMaxAspectRatio = 100;
  // A larger photo is scaled down to fit.
  static constexpr int kMaxWidth = 5730;
  static constexpr int kMaxHeight = 3840;
  // A thumbnail covers the preview strip's box, but within kMaxBoxes boxes each way: a long, thin
  // picture is fitted into that bound instead.
  static constexpr int kBoxWidth = 174;
  static constexpr int kBoxHeight = 98;
  static constexpr int kMaxBoxes = 4;

  // Whether a picture of this stored size may be decoded at all: at most kMaxStoredPixels, and no
  // side more than kMaxAspectRatio times the other.
  static bool IsDecodable(const QSize& stored);
  // The size a photo stored at `stored` is shown at: within kMaxWidth x kMaxHeight.
  static QSize PhotoSize(const QSize& stored);
  // The size a picture stored at `stored` is thumbnailed at.
  static QSize ThumbnailSize(const QSize& stored);
  static QSize SizeFor(Kind kind, const QSize& stored);
  // The largest size SizeFor gives for `kind`.
  static QSize Bound(Kind kind);

  // The kind's name on the helper's command line, and back; false for no kind's name.
  static const char* Name(Kind kind);
  static bool FromName(const std::string& name, Kind& kind);
};
