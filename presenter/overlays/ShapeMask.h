#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

// The pixels of a picture that a desktop without a compositing manager shows: those whose alpha is
// above a threshold, as an X bitmap (rows of (width + 7) / 8 bytes, the leftmost pixel in the lowest
// bit). Kept for a whole window and brought up to date band by band; what changed in a part of it
// goes to the X server alone. One thread at a time.
class ShapeMask {
 public:
  // The alpha above which a pixel of an overlay shows without a compositing manager: its colour
  // then lies at least half way to what it would blend to.
  static constexpr int kShownAlpha = 127;

  explicit ShapeMask(int threshold = kShownAlpha) : threshold_(threshold) {}

  // Takes the rows [top, bottom) of `picture` (32-bit); a picture of another size starts the mask
  // afresh, with every row taken.
  void Update(const QImage& picture, int top, int bottom);

  // A part of a mask against the same part of an older one of the same size, as X bitmaps of the
  // part's size: `shown` where this mask has a pixel the older one has not, `hidden` the reverse;
  // a bitmap with no pixel set is empty.
  struct Difference {
    QRect area;
    std::vector<uint8_t> shown;
    std::vector<uint8_t> hidden;
  };
  // `area` is clipped to the mask.
  Difference Since(const ShapeMask& older, const QRect& area) const;
  // Takes `area` of `other` over; a mask of another size whole.
  void Take(const ShapeMask& other, const QRect& area);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Bits() const { return bits_; }

 private:
  const int threshold_;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  std::vector<uint8_t> bits_;
};
