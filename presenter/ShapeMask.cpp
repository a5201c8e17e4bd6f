#include "presenter/ShapeMask.h"

#include <algorithm>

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
