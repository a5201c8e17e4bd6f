#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

#include <memory>

#include "presenter/ImageResource.h"

namespace corvane::test {

// The colour of frame `n` of the test cache's gold medal, and of its missing picture.
inline QColor MedalFrameColor(int n) { return QColor(200, 150, n * 20); }
inline QColor MissingPictureColor() { return QColor(10, 200, 10); }

// An image cache in `folder` whose gold medal has ten 24 x 16 frames (the small copies 12 x 8),
// with a 40 x 40 missing picture and nothing else. Null when the pictures cannot be written.
inline std::unique_ptr<ImageResource> MakeTestImageCache(const QString& folder) {
  const QString images = folder + QStringLiteral("/图片");
  for (const char* variant : {"gold", "gold_small"}) {
    const QString sequence = images + "/medal/" + variant;
    if (!QDir().mkpath(sequence)) {
      return nullptr;
    }
    const bool small = QString(variant).endsWith("small");
    for (int n = 0; n < 10; ++n) {
      QImage frame(small ? 12 : 24, small ? 8 : 16, QImage::Format_ARGB32);
      frame.fill(MedalFrameColor(n));
      if (!frame.save(sequence + QString("/%1.png").arg(n))) {
        return nullptr;
      }
    }
  }
  QImage missing(40, 40, QImage::Format_ARGB32);
  missing.fill(MissingPictureColor());
  if (!missing.save(images + "/image_missing.png")) {
    return nullptr;
  }
  return std::make_unique<ImageResource>(folder.toStdString(), images.toStdString());
}

}  // namespace corvane::test
