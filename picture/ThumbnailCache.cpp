#include "picture/ThumbnailCache.h"

#include "picture/PictureReader.h"
#include "picture/image/BitmapUtils.h"

QImage ThumbnailCache::Make(const std::wstring& path) {
  QImage thumbnail = PictureReader::ReadScaled(path, [](const QSize& stored) {
    return stored.scaled(kBoxWidth, kBoxHeight, Qt::KeepAspectRatioByExpanding);
  });
  if (!thumbnail.isNull()) {
    // The EXIF turn is ours.
    BitmapUtils::RotateImage(thumbnail, BitmapUtils::GetImageRotationAngle(path));
  }
  return thumbnail;
}

void ThumbnailCache::Load(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (thumbnails_.count(path) == 0) {
    thumbnails_.emplace(path, Make(path));
  }
}

QImage ThumbnailCache::Get(const std::wstring& path, int angle) {
  Load(path);
  std::lock_guard<std::mutex> lock(mutex_);
  QImage thumbnail = thumbnails_[path];
  if (angle != 0) {
    BitmapUtils::RotateImage(thumbnail, angle);
  }
  return thumbnail;
}

void ThumbnailCache::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  thumbnails_.clear();
}
