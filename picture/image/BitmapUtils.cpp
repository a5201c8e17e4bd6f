#include "picture/image/BitmapUtils.h"

#include "platform/log/Log.h"

namespace {

bool Is32Bit(QImage::Format format) {
  return format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied ||
         format == QImage::Format_RGB32;
}

}  // namespace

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
