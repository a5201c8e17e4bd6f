#include "companions/boardcamera/BoardEyeTrimmerCore.h"

#include <QString>
#include <algorithm>

#include "companions/boardcamera/BoardEyeCorrector.h"
#include "platform/log/Log.h"

void BoardEyeTrimmerCore::LoadPicture(const std::wstring& path) {
  QImage picture;
  if (!picture.load(QString::fromStdWString(path), "JPEG")) {
    CLOG(ERROR) << "failed to load image";
    return;
  }
  picture = picture.convertToFormat(QImage::Format_RGB888);
  if (swapped_) picture = picture.rgbSwapped();
  width_ = picture.width();
  height_ = picture.height();
  const std::size_t row = static_cast<std::size_t>(width_) * 3;
  pixels_.resize(row * height_);
  for (int y = 0; y < height_; ++y) std::copy_n(picture.constScanLine(y), row, pixels_.data() + row * y);
  ready_ = bound_;
  if (ready_) handle_ = create_();
}

void BoardEyeTrimmerCore::Initialised(int code) {
  if (code >= 0) return;
  CLOG(ERROR) << "init trimmer failed: " << code;
  ready_ = false;
}

QImage BoardEyeTrimmerCore::Undistort(int width, int height) const {
  if (!ready_) return QImage();
  QImage image(width, height, QImage::Format_RGB888);
  const int code = undistort_(handle_, image.bits());
  if (code < 0) {
    CLOG(ERROR) << "get undistort image failed: " << code;
    return QImage();
  }
  return swapped_ ? image.rgbSwapped() : image;
}

QImage BoardEyeTrimmerCore::Trim(const std::array<double, 8>& p) {
  if (!ready_) return QImage();
  QImage image(BoardEyeCorrector::kBoardWidth, BoardEyeCorrector::kBoardHeight, QImage::Format_RGB888);
  auto& t = lastTrim_;
  const int code = trim_(handle_, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], &t[6], &t[7], &t[8], image.bits(),
                         image.width(), image.height(), float(p[0]), float(p[1]), float(p[2]), float(p[3]), float(p[4]),
                         float(p[5]), float(p[6]), float(p[7]));
  if (code < 0) {
    CLOG(ERROR) << "get trimmed image failed: " << code;
    return QImage();
  }
  return swapped_ ? image.rgbSwapped() : image;
}
