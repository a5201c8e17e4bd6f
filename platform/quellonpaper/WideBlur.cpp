#include "platform/quellonpaper/WideBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

int Clamp(int index, int size) { return std::min(std::max(index, 0), size - 1); }

// Mean over [x - radius, x + radius] along each row, from `source` into `target`.
void BoxRows(const std::vector<float>& source, std::vector<float>& target, int width, int height, int radius) {
  const double scale = 1.0 / (2 * radius + 1);
  for (int y = 0; y < height; ++y) {
    const float* in = source.data() + static_cast<size_t>(y) * width;
    float* out = target.data() + static_cast<size_t>(y) * width;
    double sum = 0;
    for (int x = -radius; x <= radius; ++x) sum += in[Clamp(x, width)];
    for (int x = 0; x < width; ++x) {
      out[x] = static_cast<float>(sum * scale);
      sum += in[Clamp(x + radius + 1, width)] - in[Clamp(x - radius, width)];
    }
  }
}

// Mean over [y - radius, y + radius] down each column, a whole row at a time.
void BoxColumns(const std::vector<float>& source, std::vector<float>& target, int width, int height, int radius) {
  const double scale = 1.0 / (2 * radius + 1);
  std::vector<double> sums(static_cast<size_t>(width), 0.0);
  auto row = [&](int y) { return source.data() + static_cast<size_t>(Clamp(y, height)) * width; };
  for (int y = -radius; y <= radius; ++y) {
    const float* in = row(y);
    for (int x = 0; x < width; ++x) sums[x] += in[x];
  }
  for (int y = 0; y < height; ++y) {
    float* out = target.data() + static_cast<size_t>(y) * width;
    const float* entering = row(y + radius + 1);
    const float* leaving = row(y - radius);
    for (int x = 0; x < width; ++x) {
      out[x] = static_cast<float>(sums[x] * scale);
      sums[x] += entering[x] - leaving[x];
    }
  }
}

}  // namespace

void WideBlur::Apply(std::vector<float>& plane, int width, int height, double sigma, std::vector<float>& work) {
  // Three boxes of width w have the variance of a Gaussian with sigma^2 = 3 (w^2 - 1) / 12. A
  // radius beyond the picture only repeats edge pixels, so it is capped there.
  const double boxWidth = std::sqrt(4.0 * sigma * sigma + 1.0);
  const double radiusWanted = std::min((boxWidth - 1.0) / 2.0, static_cast<double>(std::max(width, height)));
  const int radius = std::max(static_cast<int>(std::lround(radiusWanted)), 1);
  work.resize(plane.size());
  for (int pass = 0; pass < 3; ++pass) {
    BoxRows(plane, work, width, height, radius);
    BoxColumns(work, plane, width, height, radius);
  }
}
