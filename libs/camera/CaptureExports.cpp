// Capture and still photos are not built yet: every export fails with 0x5001.

#include <mutex>

#include "libs/camera/CameraLock.h"
#include "libs/camera/LastError.h"
#include "libs/camera/RQTCam.h"

namespace {

int NotAvailable() {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  LastError::Set(RQTCAM_ERR_BAD_ARGUMENT);
  return 0;
}

}  // namespace

uint16_t RQTCam_GetResolutionList(const DeviceRecord*, ResolutionRecord*, uint16_t, uint16_t) {
  return static_cast<uint16_t>(NotAvailable());
}
int RQTCam_SetResolution(const DeviceRecord*, ResolutionRecord, uint16_t) { return NotAvailable(); }
int RQTCam_AddVideoDataFilter(const DeviceRecord*, const VideoDataFilter*) { return NotAvailable(); }
int RQTCam_CaptureControl(const DeviceRecord*, uint16_t) { return NotAvailable(); }
int RQTCam_SetFrameCaptureParam(const DeviceRecord*, const FrameCaptureSettings*) { return NotAvailable(); }
uint8_t* RQTCam_GetFrame(const DeviceRecord*, FrameInfo*, uint32_t*, FrameBitmapHeaders*) {
  NotAvailable();
  return nullptr;
}
int RQTCam_ReleaseFrame(const DeviceRecord*) { return NotAvailable(); }
int RQTCam_SetDispParam(const DeviceRecord*, const DisplaySettings*) { return NotAvailable(); }
int RQTCam_VideoWinMove(const DeviceRecord*, uint16_t, int32_t) { return NotAvailable(); }
int RQTCam_GetVideoWinOffset(const DeviceRecord*, int32_t*, int32_t*) { return NotAvailable(); }
int RQTCam_GetMediaEvent(const DeviceRecord*, int32_t*, int32_t*, int32_t*) { return NotAvailable(); }
int RQTCam_CheckVideoDeviceObj(const DeviceRecord*, void*) { return NotAvailable(); }
int RQTCam_SetRecordParam(const DeviceRecord*, const RecordSettings*) { return NotAvailable(); }
uint16_t RQTCam_GetAudioDeviceList(DeviceRecord*, uint16_t) { return static_cast<uint16_t>(NotAvailable()); }
int RQTCam_SetAudioDevice(const DeviceRecord*, const DeviceRecord*) { return NotAvailable(); }
int RQTCam_SetCaptureParam(const DeviceRecord*, const StillPhotoSettings*) { return NotAvailable(); }
int RQTCam_CapturePhoto(const DeviceRecord*) { return NotAvailable(); }
