#include "companions/boardcamera/BoardEyeLibraryHandle.h"

#include <QImage>

#include "platform/log/Log.h"

bool BoardEyeLibraryHandle::Correct(const uint8_t* rgb, QImage& output) const {
  if (!HasCorrector() || output.width() != 1600 || output.height() != 920 || output.format() != QImage::Format_RGB888) {
    CLOG(ERROR) << "correct failed";
    return false;
  }
  const int code = correct_(handle_, rgb, output.bits());
  if (code != 0) CLOG(ERROR) << "correct failed: " << code;
  return code == 0;
}
