#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "libs/camera/CameraLock.h"
#include "libs/camera/LastError.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/image/ImageFilter.h"
#include "libs/camera/image/ImageRotation.h"
#include "platform/log/Log.h"

namespace {

uint8_t* RefuseImage(uint16_t code) {
  LastError::Set(code);
  return nullptr;
}

}  // namespace

uint8_t* RQTCam_ImageRotate(uint8_t* source, uint8_t* destination, const ImageRecord* record) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  if (source == nullptr || record == nullptr) return RefuseImage(RQTCAM_ERR_IMAGE_ARGUMENT);
  if (record->format != 0) return RefuseImage(RQTCAM_ERR_IMAGE_FORMAT);
  const uint16_t angle = record->angleOrMode;
  const size_t pixelBytes = record->bitCount / 8;
  if (!ImageRotation::IsRightAngle(angle)) {
    // The rotated picture is larger than the source, and its pixels are read as 3 bytes.
    if (destination == nullptr || pixelBytes < 3) {
      CLOG(WARNING) << "refused " << angle << " degrees " << (destination ? "into a destination" : "in place")
                    << " at " << record->bitCount << " bits per pixel";
      return RefuseImage(RQTCAM_ERR_IMAGE_ARGUMENT);
    }
    ImageRotation::ByAnyAngle(source, destination, record->width, record->height,
                              static_cast<size_t>(record->width) * pixelBytes, angle);
    return destination;
  }
  if (destination != nullptr) {
    ImageRotation::ByRightAngle(source, destination, record->width, record->height, pixelBytes, angle);
    return destination;
  }
  const size_t bytes = static_cast<size_t>(record->width) * record->height * pixelBytes;
  std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[bytes]);
  if (!copy) return RefuseImage(RQTCAM_ERR_IMAGE_MEMORY);
  ImageRotation::ByRightAngle(source, copy.get(), record->width, record->height, pixelBytes, angle);
  std::memcpy(source, copy.get(), bytes);
  return source;
}

uint8_t* RQTCam_ImgIsp(uint8_t* image, const ImageRecord* record) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  if (image == nullptr || record == nullptr) return nullptr;
  const uint16_t mode = record->angleOrMode;
  if (mode != ImageFilter::kSharpen && mode != ImageFilter::kSmooth) return nullptr;
  if (record->format == 0) {
    ImageFilter::Apply(image, record->width, record->height, record->bitCount,
                       static_cast<ImageFilter::Mode>(mode));
  }
  return image;
}
