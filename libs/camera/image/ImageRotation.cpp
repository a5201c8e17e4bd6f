#include "libs/camera/image/ImageRotation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int64_t kOne = 1024;  // fixed point with 10 fraction bits
constexpr uint8_t kWhite[3] = {255, 255, 255};

struct Turn {
  double cosine;
  double sine;
};

Turn TurnOf(uint16_t angle) {
  const double theta = angle * 3.14159265359 / 180;
  return {std::cos(theta), std::sin(theta)};
}

int64_t FloorDiv(int64_t value) { return value >= 0 ? value / kOne : -((-value + kOne - 1) / kOne); }

// Where the rotated picture's corner lands, so that it starts at the destination's origin.
void Shifts(uint16_t angle, uint32_t width, uint32_t height, const Turn& turn, int64_t& x0, int64_t& y0) {
  const double c = turn.cosine, s = turn.sine, w = width, h = height;
  const unsigned wholeTurns = 360u * (angle / 360u);
  double x = 0, y = 0;
  if (angle > wholeTurns && angle <= wholeTurns + 90) {
    x = s * h;
  } else if (angle > wholeTurns + 90 && angle <= wholeTurns + 180) {
    x = s * h - c * w;
    y = -c * h;
  } else if (angle > wholeTurns + 180 && angle <= wholeTurns + 270) {
    x = -c * w;
    y = -s * w - c * h;
  } else if (angle > wholeTurns + 270) {
    y = -s * w;
  }
  x0 = static_cast<int64_t>(x);
  y0 = static_cast<int64_t>(y);
}

}  // namespace

bool ImageRotation::IsRightAngle(uint16_t angle) {
  return angle == 0 || angle == 90 || angle == 180 || angle == 270;
}

void ImageRotation::ByRightAngle(const uint8_t* source, uint8_t* destination, uint32_t width, uint32_t height,
                                 size_t pixelBytes, uint16_t angle) {
  const size_t w = width, h = height;
  if (angle == 0) {
    std::memcpy(destination, source, w * h * pixelBytes);
    return;
  }
  for (size_t r = 0; r < h; ++r) {
    for (size_t c = 0; c < w; ++c) {
      size_t target = 0;
      if (angle == 90) {
        target = c * h + (h - 1 - r);
      } else if (angle == 180) {
        target = (h - 1 - r) * w + (w - 1 - c);
      } else {
        target = (w - 1 - c) * h + r;
      }
      std::memcpy(destination + target * pixelBytes, source + (r * w + c) * pixelBytes, pixelBytes);
    }
  }
}

ImageRotation::Size ImageRotation::RotatedSize(uint32_t width, uint32_t height, uint16_t angle) {
  const Turn turn = TurnOf(angle);
  const double corners[4][2] = {{0, 0}, {width - 1.0, 0}, {0, height - 1.0}, {width - 1.0, height - 1.0}};
  int64_t x[4], y[4];
  for (int i = 0; i < 4; ++i) {
    x[i] = static_cast<int64_t>(corners[i][0] * turn.cosine - corners[i][1] * turn.sine);
    y[i] = static_cast<int64_t>(corners[i][1] * turn.cosine + corners[i][0] * turn.sine);
  }
  const int64_t spanX = std::max(std::llabs(x[2] - x[1]), std::llabs(x[3] - x[0]));
  const int64_t spanY = std::max(std::llabs(y[2] - y[1]), std::llabs(y[3] - y[0]));
  return {static_cast<int32_t>(spanX + 3.5), static_cast<int32_t>(spanY + 3.5)};
}

void ImageRotation::ByAnyAngle(const uint8_t* source, uint8_t* destination, uint32_t width, uint32_t height,
                               size_t rowBytes, uint16_t angle) {
  const Turn turn = TurnOf(angle);
  const Size size = RotatedSize(width, height, angle);
  int64_t x0 = 0, y0 = 0;
  Shifts(angle, width, height, turn, x0, y0);
  const int64_t cosine = static_cast<int64_t>(kOne * turn.cosine);
  const int64_t sine = static_cast<int64_t>(kOne * turn.sine);
  const int64_t w = width, h = height;
  // Row i counts from the row stored last, the picture's top.
  auto pixel = [&](int64_t column, int64_t row) {
    if (column < 0 || row < 0 || column >= w || row >= h) return kWhite;
    return source + static_cast<size_t>(h - 1 - row) * rowBytes + static_cast<size_t>(column) * 3;
  };
  const size_t destinationRow = static_cast<size_t>(size.width) * 3;
  for (int64_t y = 0; y < size.height; ++y) {
    uint8_t* out = destination + static_cast<size_t>(size.height - 1 - y) * destinationRow;
    for (int64_t x = 0; x < size.width; ++x, out += 3) {
      const int64_t u = (x - x0) * cosine + (y - y0) * sine;
      const int64_t v = (y - y0) * cosine - (x - x0) * sine;
      const int64_t column = FloorDiv(u), row = FloorDiv(v);
      if (u < -kOne || v < -kOne || column >= w || row >= h) {
        std::memcpy(out, kWhite, 3);
        continue;
      }
      const int64_t fx = u - column * kOne, fy = v - row * kOne;
      const uint8_t* n0 = pixel(column, row);
      const uint8_t* n1 = pixel(column + 1, row);
      const uint8_t* n2 = pixel(column, row + 1);
      const uint8_t* n3 = pixel(column + 1, row + 1);
      for (int k = 0; k < 3; ++k) {
        const int64_t top = (n1[k] - n0[k]) * fx + n0[k] * kOne;
        const int64_t bottom = (n3[k] - n2[k]) * fx + n2[k] * kOne;
        out[k] = static_cast<uint8_t>(((bottom - top) * fy + top * kOne) >> 20);
      }
    }
  }
}
