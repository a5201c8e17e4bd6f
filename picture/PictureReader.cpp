#include "picture/PictureReader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <mutex>

#include "picture/scan/PictureScan.h"
#include "platform/log/Log.h"

static_assert(PictureReader::kMaxStoredPixels == PictureScan::kMaxPixels, "one pixel bound for scan and picture");

namespace {

// Held for the whole of a decode; never destroyed, as a decode may be under way when the process ends.
std::mutex& OneDecodeAtATime() {
  static auto* decoding = new std::mutex();
  return *decoding;
}

}  // namespace

QSize PictureReader::DecodedSize(const QSize& stored) {
  if (stored.width() <= kMaxWidth && stored.height() <= kMaxHeight) {
    return stored;
  }
  const QSize scaled = stored.scaled(kMaxWidth, kMaxHeight, Qt::KeepAspectRatio);
  return QSize(std::max(1, scaled.width()), std::max(1, scaled.height()));
}

bool PictureReader::IsDecodable(const QSize& stored) {
  if (!stored.isValid() || stored.isEmpty()) {
    return false;
  }
  const int64_t longer = std::max(stored.width(), stored.height());
  const int64_t shorter = std::min(stored.width(), stored.height());
  return longer * shorter <= kMaxStoredPixels && longer <= shorter * kMaxAspectRatio;
}

bool PictureReader::ReadFile(const std::wstring& path, QByteArray& bytes) {
  QFile file(QString::fromStdWString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    CLOG(WARNING) << "unreadable picture: " << file.errorString().toStdString();
    return false;
  }
  if (file.size() > kMaxFileBytes) {
    CLOG(WARNING) << "picture file of " << file.size() << " bytes refused: more than " << kMaxFileBytes;
    return false;
  }
  // One byte more than allowed tells a file that grew meanwhile.
  bytes = file.read(kMaxFileBytes + 1);
  if (bytes.size() > kMaxFileBytes) {
    CLOG(WARNING) << "picture file refused: it grew beyond " << kMaxFileBytes << " bytes";
    return false;
  }
  return true;
}

QImage PictureReader::Read(const std::wstring& path) { return ReadScaled(path, DecodedSize); }

QImage PictureReader::ReadScaled(const std::wstring& path, const std::function<QSize(const QSize& stored)>& fit) {
  std::lock_guard<std::mutex> decoding(OneDecodeAtATime());
  QByteArray bytes;
  if (!ReadFile(path, bytes)) {
    return QImage();
  }
  const PictureScan scan = PictureScan::Of(bytes, QFileInfo(QString::fromStdWString(path)).suffix());
  bytes.clear();
  if (!scan.Passed()) {
    CLOG(WARNING) << "picture refused: " << scan.Refusal();
    return QImage();
  }
  if (scan.Picture().isValid() && !IsDecodable(scan.Picture())) {
    CLOG(WARNING) << "picture of " << scan.Picture().width() << "x" << scan.Picture().height() << " refused";
    return QImage();
  }
  QBuffer buffer;
  buffer.setData(scan.Bytes());
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, scan.Format());
  // The decoder is the scanned format's, whatever its own guess.
  reader.setAutoDetectImageFormat(false);
  // The EXIF turn is the caller's.
  reader.setAutoTransform(false);
  QSize stored;
  if (scan.ScalesWhileDecoding()) {
    // The size comes from the header alone: nothing is decoded before it has passed.
    stored = reader.size();
    if (!IsDecodable(stored)) {
      CLOG(WARNING) << "picture of " << stored.width() << "x" << stored.height() << " refused";
      return QImage();
    }
    if (fit(stored) != stored) {
      reader.setScaledSize(fit(stored));
    }
  }
  QImage image = reader.read();
  if (image.isNull()) {
    CLOG(WARNING) << "unreadable picture: " << reader.errorString().toStdString();
    return image;
  }
  if (!scan.ScalesWhileDecoding()) {
    // Whole, within the scan's bounds; scaled now.
    stored = image.size();
    if (!IsDecodable(stored)) {
      CLOG(WARNING) << "picture of " << stored.width() << "x" << stored.height() << " refused";
      return QImage();
    }
    if (fit(stored) != stored) {
      image = image.scaled(fit(stored), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
  }
  if (image.size() != stored) {
    CLOG(INFO) << "picture " << stored.width() << "x" << stored.height() << " decoded at " << image.width() << "x"
               << image.height();
  }
  return image;
}

QImage PictureReader::Paintable(QImage image) {
  const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  return image.format() == format ? image : image.convertToFormat(format);
}
