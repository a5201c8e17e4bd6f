#include "libs/camera/image/ImageFilter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kPixelBytes = 3;

// Weights of the window's rows (above, at, below) and columns (left, at, right).
int Weighted(ImageFilter::Mode mode, const uint8_t* const rows[3], size_t left, size_t at, size_t right) {
  if (mode == ImageFilter::kSharpen) {
    int sum = 0;
    for (int r = 0; r < 3; ++r) sum += rows[r][left] + rows[r][at] + rows[r][right];
    return std::clamp(10 * rows[1][at] - sum, 0, 255);
  }
  const int edges = rows[0][left] + rows[0][right] + rows[2][left] + rows[2][right];
  const int sides = rows[0][at] + rows[2][at] + rows[1][left] + rows[1][right];
  return std::clamp((edges + 2 * sides + 4 * rows[1][at]) / 16, 0, 255);
}

}  // namespace

void ImageFilter::Apply(uint8_t* image, uint32_t width, uint32_t height, uint16_t bitCount, Mode mode) {
  if (bitCount < 8 || width == 0 || height == 0) return;
  const size_t rowBytes = static_cast<size_t>(width) * bitCount / 8;
  // Copies of the rows above, at and below the one being written, as they were before filtering.
  std::vector<uint8_t> above(image, image + rowBytes), at(above), below(rowBytes);
  for (uint32_t r = 0; r < height; ++r) {
    const uint8_t* next = image + static_cast<size_t>(std::min(r + 1, height - 1)) * rowBytes;
    std::memcpy(below.data(), next, rowBytes);
    const uint8_t* const rows[3] = {above.data(), at.data(), below.data()};
    uint8_t* out = image + static_cast<size_t>(r) * rowBytes;
    for (size_t i = 0; i < rowBytes; ++i) {
      const size_t left = i >= kPixelBytes ? i - kPixelBytes : i;
      const size_t right = i + kPixelBytes < rowBytes ? i + kPixelBytes : i;
      out[i] = static_cast<uint8_t>(Weighted(mode, rows, left, i, right));
    }
    std::swap(above, at);
    std::swap(at, below);
  }
}
