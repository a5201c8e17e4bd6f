#include "picture/PictureReader.h"

#include <QImageReader>

#include <algorithm>

#include "platform/log/Log.h"

QSize PictureReader::DecodedSize(const QSize& stored) {
  if (stored.width() <= kMaxWidth && stored.height() <= kMaxHeight) {
    return stored;
  }
  const QSize scaled = stored.scaled(kMaxWidth, kMaxHeight, Qt::KeepAspectRatio);
  return QSize(std::max(1, scaled.width()), std::max(1, scaled.height()));
}

QImage PictureReader::Read(const std::wstring& path) {
  QImageReader reader(QString::fromStdWString(path));
  // The EXIF turn is the caller's.
  reader.setAutoTransform(false);
  const QSize stored = reader.size();
  if (!stored.isValid() || stored.isEmpty()) {
    CLOG(WARNING) << "unreadable picture: " << reader.errorString().toStdString();
    return QImage();
  }
  const QSize decoded = DecodedSize(stored);
  if (decoded != stored) {
    if (!reader.supportsOption(QImageIOHandler::ScaledSize) &&
        static_cast<double>(stored.width()) * stored.height() > kMaxWholeDecodePixels) {
      CLOG(WARNING) << "picture too large to decode: " << stored.width() << "x" << stored.height();
      return QImage();
    }
    CLOG(INFO) << "large picture " << stored.width() << "x" << stored.height() << " decoded at " << decoded.width()
               << "x" << decoded.height();
    reader.setScaledSize(decoded);
  }
  QImage image = reader.read();
  if (image.isNull()) {
    CLOG(WARNING) << "unreadable picture: " << reader.errorString().toStdString();
  }
  return image;
}

QImage PictureReader::Paintable(QImage image) {
  const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  return image.format() == format ? image : image.convertToFormat(format);
}
