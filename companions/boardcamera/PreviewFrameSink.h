#pragma once

#include <cstdint>

#include "companions/boardcamera/PhotoRequest.h"
#include "libs/camera/RQTCam.h"

// The preview's frame callback: serves the pending corrected photo, then the pending plain photo,
// from a 2592 x 1944 frame of 24-bit bottom-up BGR rows. Runs on the camera library's streaming
// thread; the requests are posted from any thread. Each kind converts into its own static buffer,
// so a photo needs no allocation on that thread.
class PreviewFrameSink {
 public:
  static constexpr int kWidth = 2592;
  static constexpr int kHeight = 1944;

  static void OnPreviewFrame(uint8_t* data, int32_t length, const FrameInfo* info);

  static PhotoRequestSlot& PhotoRequests();
  static PhotoRequestSlot& CorrectedPhotoRequests();

 private:
  static void CapturePhotoAndCorrect(const uint8_t* data, int32_t length, const FrameInfo* info);
  static void CapturePhoto(const uint8_t* data, int32_t length, const FrameInfo* info);
  // Takes the slot's request when the frame suits a photo; a frame that does not leaves it
  // standing (logged once per request), so the caller fails at its limit.
  static std::shared_ptr<PhotoRequest> TakeFor(PhotoRequestSlot& slot, const uint8_t* data, int32_t length,
                                               const FrameInfo* info);
  // Top-down RGB from bottom-up BGR.
  static void Convert(const uint8_t* data, uint8_t* rgb);
};
