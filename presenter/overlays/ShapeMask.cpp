#include "presenter/overlays/ShapeMask.h"

#include <algorithm>
#include <utility>

void ShapeMask::Update(const QImage& picture, int top, int bottom) {
  if (picture.width() != width_ || picture.height() != height_) {
    width_ = picture.width();
    height_ = picture.height();
    stride_ = (width_ + 7) / 8;
    bits_.assign(static_cast<size_t>(stride_) * static_cast<size_t>(height_), 0);
    top = 0;
    bottom = height_;
  }
  if (picture.depth() != 32) {
    return;
  }
  top = std::max(top, 0);
  bottom = std::min(bottom, height_);
  const auto threshold = static_cast<uint32_t>(threshold_);
  for (int y = top; y < bottom; ++y) {
    const auto* line = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
    uint8_t* row = bits_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride_);
    std::fill(row, row + stride_, 0);
    for (int x = 0; x < width_; ++x) {
      if ((line[x] >> 24) > threshold) {
        row[x / 8] = static_cast<uint8_t>(row[x / 8] | (1u << (x % 8)));
      }
    }
  }
}

ShapeMask::Difference ShapeMask::Since(const ShapeMask& older, const QRect& area) const {
  Difference difference;
  difference.area = area.intersected(QRect(0, 0, width_, height_));
  if (difference.area.isEmpty() || older.width_ != width_ || older.height_ != height_) {
    difference.area = QRect();
    return difference;
  }
  const int left = difference.area.left();
  const int width = difference.area.width();
  const int stride = (width + 7) / 8;
  const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(difference.area.height());
  std::vector<uint8_t> shown(size, 0);
  std::vector<uint8_t> hidden(size, 0);
  bool anyShown = false;
  bool anyHidden = false;
  for (int y = difference.area.top(); y <= difference.area.bottom(); ++y) {
    const uint8_t* now = bits_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride_);
    const uint8_t* before = older.bits_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride_);
    const size_t row = static_cast<size_t>(y - difference.area.top()) * static_cast<size_t>(stride);
    for (int x = 0; x < width; ++x) {
      const int at = left + x;
      const int is = (now[at / 8] >> (at % 8)) & 1;
      const int was = (before[at / 8] >> (at % 8)) & 1;
      if (is != was) {
        uint8_t& byte = (is != 0 ? shown : hidden)[row + static_cast<size_t>(x / 8)];
        byte = static_cast<uint8_t>(byte | (1u << (x % 8)));
        (is != 0 ? anyShown : anyHidden) = true;
      }
    }
  }
  if (anyShown) {
    difference.shown = std::move(shown);
  }
  if (anyHidden) {
    difference.hidden = std::move(hidden);
  }
  return difference;
}

void ShapeMask::Take(const ShapeMask& other, const QRect& area) {
  if (other.width_ != width_ || other.height_ != height_) {
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    bits_ = other.bits_;
    return;
  }
  const QRect part = area.intersected(QRect(0, 0, width_, height_));
  for (int y = part.top(); y <= part.bottom(); ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(stride_);
    for (int x = part.left(); x <= part.right(); ++x) {
      const size_t at = row + static_cast<size_t>(x / 8);
      const auto bit = static_cast<uint8_t>(1u << (x % 8));
      bits_[at] = static_cast<uint8_t>((other.bits_[at] & bit) != 0 ? bits_[at] | bit : bits_[at] & ~bit);
    }
  }
}
