#include "picture/image/BitmapUtils.h"

#include <QTransform>

#include <cstring>
#include <filesystem>
#include <vector>

#include "picture/image/ExifInfo.h"
#include "picture/image/JpegExifSegment.h"
#include "platform/log/Log.h"
#include "platform/text/TextCodec.h"

namespace {

bool Is32Bit(QImage::Format format) {
  return format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied ||
         format == QImage::Format_RGB32;
}

QImage Turned(const QImage& image, int angle) {
  return image.transformed(QTransform().rotate(angle), Qt::FastTransformation);
}

}  // namespace

uint16_t BitmapUtils::GetImageExifOrientation(const std::wstring& path) {
  const std::filesystem::path file = platform::TextCodec::WideToPath(path);
  std::vector<uint8_t> segment;
  int code = file.empty() ? JpegExifSegment::kUnreadable : JpegExifSegment::Read(file, segment);
  if (code == JpegExifSegment::kUnreadable) {
    CLOG(ERROR) << "Read image EXIF failed.";
    return 0;
  }
  ExifInfo exif;
  if (code == ExifInfo::kParsed) {
    code = exif.ParseExifSegment(segment.data(), static_cast<uint32_t>(segment.size()));
  }
  if (code != ExifInfo::kParsed) {
    CLOG(WARNING) << "Parse image EXIF failed: " << code;
    return 0;
  }
  return exif.Orientation;
}

int BitmapUtils::GetImageRotationAngle(const std::wstring& path) {
  switch (GetImageExifOrientation(path)) {
    case 3:
      return 180;
    case 6:
      return 90;
    case 8:
      return 270;
    default:
      return 0;
  }
}

bool BitmapUtils::RotateBitmap(QImage& bitmap, int angle) {
  if (angle == 0) {
    return true;
  }
  if (angle != 90 && angle != 180 && angle != 270) {
    return false;
  }
  bitmap = Turned(bitmap, angle);
  return true;
}

void BitmapUtils::RotateImage(QImage& image, int angle) {
  if (angle != 0) {
    image = Turned(image, angle);
  }
}

QImage BitmapUtils::BitmapRegionToQImage(const QImage& bitmap, const QRect& region, bool keepTransparent) {
  if (!Is32Bit(bitmap.format())) {
    CLOG(ERROR) << "not a 32-bit bitmap: format " << bitmap.format();
    return QImage();
  }
  const QRect part = region.intersected(bitmap.rect());
  if (part.isEmpty()) {
    return QImage();
  }
  // A straight-alpha copy: converting from premultiplied undoes it, ARGB32 stays word for word.
  QImage image = bitmap.copy(part).convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) {
    return image;
  }
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const uint32_t p = row[x];
      if ((p & 0xFF000000u) == 0 && (p & 0x00FFFFFFu) != 0) {
        row[x] = p | 0xFF000000u;
      } else if (!keepTransparent) {
        row[x] = p | 0x01000000u;
      }
    }
  }
  return image;
}

QImage BitmapUtils::HBitmapRegionToQImage(const QImage& deviceBitmap, const QRect& region) {
  if (!Is32Bit(deviceBitmap.format())) {
    CLOG(ERROR) << "not a 32-bit bitmap: format " << deviceBitmap.format();
    return QImage();
  }
  const QRect part = region.intersected(deviceBitmap.rect());
  if (part.isEmpty()) {
    return QImage();
  }
  QImage image(part.size(), QImage::Format_ARGB32);
  if (image.isNull()) {
    return image;
  }
  // Word for word: no conversion touches the alpha byte.
  for (int r = 0; r < part.height(); ++r) {
    std::memcpy(image.scanLine(r), deviceBitmap.constScanLine(part.top() + r) + 4 * part.left(),
                4 * static_cast<size_t>(part.width()));
  }
  return image;
}
