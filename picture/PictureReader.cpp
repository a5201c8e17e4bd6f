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

bool PictureReader::IsDecodable(const QSize& stored) {
  return stored.isValid() && !stored.isEmpty() &&
         static_cast<int64_t>(stored.width()) * stored.height() <= kMaxStoredPixels;
}

QImage PictureReader::Read(const std::wstring& path) { return ReadScaled(path, DecodedSize); }

QImage PictureReader::ReadScaled(const std::wstring& path, const std::function<QSize(const QSize& stored)>& fit) {
  QImageReader reader(QString::fromStdWString(path));
  // The EXIF turn is the caller's.
  reader.setAutoTransform(false);
  // The size comes from the header alone: nothing is decoded before it has passed the limit.
  const QSize stored = reader.size();
  if (!stored.isValid() || stored.isEmpty()) {
    CLOG(WARNING) << "unreadable picture: " << reader.errorString().toStdString();
    return QImage();
  }
  if (!IsDecodable(stored)) {
    CLOG(WARNING) << "picture of " << stored.width() << "x" << stored.height() << " refused: more than "
                  << kMaxStoredPixels << " pixels";
    return QImage();
  }
  const QSize decoded = fit(stored);
  if (decoded != stored) {
    CLOG(INFO) << "picture " << stored.width() << "x" << stored.height() << " decoded at " << decoded.width() << "x"
               << decoded.height();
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
