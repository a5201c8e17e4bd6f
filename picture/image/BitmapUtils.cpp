#include "picture/image/BitmapUtils.h"

#include <QTransform>

#include <filesystem>
#include <vector>

#include "picture/image/ExifInfo.h"
#include "picture/image/JpegExifSegment.h"
#include "platform/log/Log.h"
#include "platform/text/TextCodec.h"

namespace {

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
  // Most pictures carry no EXIF (a PNG, a screenshot, an edited photo): only a damaged one is news.
  if (code == ExifInfo::kNoExif || code == ExifInfo::kNotJpeg) {
    return 0;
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
