#include "companions/boardcamera/PreviewFrameSink.h"

#include <QElapsedTimer>
#include <QImage>
#include <QString>

#include "companions/boardcamera/BoardEyeCorrectUtils.h"
#include "core/notify/Singleton.h"
#include "platform/log/Log.h"

namespace {

constexpr std::size_t kRowBytes = PreviewFrameSink::kWidth * 3;
constexpr std::size_t kFrameBytes = kRowBytes * PreviewFrameSink::kHeight;

uint8_t photoBuffer[kFrameBytes];
uint8_t correctedPhotoBuffer[kFrameBytes];

}  // namespace

// Never destroyed: a capture thread may still deliver a frame while the process exits.
PhotoRequestSlot& PreviewFrameSink::PhotoRequests() {
  static PhotoRequestSlot* slot = new PhotoRequestSlot;
  return *slot;
}

PhotoRequestSlot& PreviewFrameSink::CorrectedPhotoRequests() {
  static PhotoRequestSlot* slot = new PhotoRequestSlot;
  return *slot;
}

void PreviewFrameSink::OnPreviewFrame(uint8_t* data, int32_t length, const FrameInfo* info) {
  CapturePhotoAndCorrect(data, length, info);
  CapturePhoto(data, length, info);
}

std::shared_ptr<PhotoRequest> PreviewFrameSink::TakeFor(PhotoRequestSlot& slot, const uint8_t* data, int32_t length,
                                                        const FrameInfo* info) {
  auto pending = slot.Pending();
  if (pending == nullptr) return nullptr;
  const bool fits = data != nullptr && info != nullptr && info->width == kWidth && info->height == kHeight &&
                    info->bitCount == 24 && length >= 0 && static_cast<std::size_t>(length) >= kFrameBytes;
  if (!fits) {
    if (!pending->wrongFrameLogged.exchange(true)) {
      CLOG(ERROR) << " error cause by wrong frame size.";
    }
    return nullptr;
  }
  return slot.Take();
}

void PreviewFrameSink::Convert(const uint8_t* data, uint8_t* rgb) {
  for (int r = 0; r < kHeight; ++r) {
    const uint8_t* src = data + (kHeight - 1 - r) * kRowBytes;
    uint8_t* dst = rgb + r * kRowBytes;
    for (int x = 0; x < kWidth; ++x, src += 3, dst += 3) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
}

void PreviewFrameSink::CapturePhoto(const uint8_t* data, int32_t length, const FrameInfo* info) {
  auto request = TakeFor(PhotoRequests(), data, length, info);
  if (request == nullptr) return;
  Convert(data, photoBuffer);
  const QImage image(photoBuffer, kWidth, kHeight, static_cast<int>(kRowBytes), QImage::Format_RGB888);
  const bool saved = image.save(QString::fromStdWString(request->path));
  if (!saved) CLOG(ERROR) << "failed to save photo";
  PhotoRequestSlot::Finish(*request, saved);
}

void PreviewFrameSink::CapturePhotoAndCorrect(const uint8_t* data, int32_t length, const FrameInfo* info) {
  auto request = TakeFor(CorrectedPhotoRequests(), data, length, info);
  if (request == nullptr) return;
  QElapsedTimer timer;
  timer.start();
  Convert(data, correctedPhotoBuffer);
  const bool corrected =
      Singleton<BoardEyeCorrectUtils>::Instance()->Correct(correctedPhotoBuffer, kWidth, kHeight, request->path);
  CLOG(INFO) << "correct photo cost: " << timer.elapsed() << "ms";
  PhotoRequestSlot::Finish(*request, corrected);
}
