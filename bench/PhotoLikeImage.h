#pragma once

#include <QImage>

#include <random>

// A picture that compresses as a photo does: a textured gradient with noise, the same for the same
// size.
inline QImage PhotoLikeImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  std::mt19937 random(static_cast<unsigned>(width));
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int noise = static_cast<int>(random() % 24);
      row[x] = qRgb((x / 16 + noise) & 0xFF, (y / 12 + noise) & 0xFF, ((x ^ y) / 32 + noise) & 0xFF);
    }
  }
  return image;
}
