#include "picture/ThumbnailCache.h"

#include <QImageReader>

#include "picture/image/BitmapUtils.h"
#include "platform/log/Log.h"

QImage ThumbnailCache::Make(const std::wstring& path) {
  QImageReader reader(QString::fromStdWString(path));
  // The EXIF turn is ours, below.
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) {
    CLOG(WARNING) << "unreadable picture: " << reader.errorString().toStdString();
    return QImage();
  }
  reader.setScaledSize(size.scaled(kBoxWidth, kBoxHeight, Qt::KeepAspectRatioByExpanding));
  QImage thumbnail = reader.read();
  if (thumbnail.isNull()) {
    CLOG(WARNING) << "unreadable picture: " << reader.errorString().toStdString();
    return thumbnail;
  }
  BitmapUtils::RotateImage(thumbnail, BitmapUtils::GetImageRotationAngle(path));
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
