#include <mutex>

#include "libs/camera/CameraLock.h"
#include "libs/camera/LastError.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/capture/CaptureStates.h"
#include "libs/camera/devices/DeviceTable.h"

namespace {

constexpr int16_t kInterfaceVersion = 24;

}  // namespace

int16_t RQTCam_GetVersion() { return kInterfaceVersion; }

int RQTCam_Init() {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  DeviceTable::Instance().ClearAll();
  CaptureStates::Instance().ReleaseAll();
  return 1;
}

int RQTCam_Free() {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  CaptureStates::Instance().ReleaseAll();
  DeviceTable::Instance().ClearAll();
  return 1;
}

uint16_t RQTCam_GetLastErr() {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  return LastError::Get();
}

const char* RQTCam_GetLastErrMsg() { return nullptr; }
