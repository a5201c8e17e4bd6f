#include "core/gui/BitmapRegions.h"

#include <cstring>

#include "platform/log/Log.h"

namespace {

bool Is32Bit(QImage::Format format) {
  return format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied ||
         format == QImage::Format_RGB32;
}

}  // namespace

QImage BitmapRegions::BitmapRegionToQImage(const QImage& bitmap, const QRect& region, bool keepTransparent) {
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

QImage BitmapRegions::HBitmapRegionToQImage(const QImage& deviceBitmap, const QRect& region) {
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
