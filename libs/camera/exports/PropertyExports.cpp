#include <mutex>

#include "libs/camera/CameraLock.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/devices/PropertyAccess.h"

namespace {

constexpr int32_t kVideoProperties = 14;
constexpr int32_t kCameraProperties = 7;

PropertyAccess VideoPage() { return PropertyAccess(CameraBackend::PropertyPage::Video); }
PropertyAccess CameraPage() { return PropertyAccess(CameraBackend::PropertyPage::Camera); }

}  // namespace

int RQTCam_GetSupportProperty(const DeviceRecord* device, uint32_t* videoMask, uint32_t* cameraMask) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  if (device == nullptr || videoMask == nullptr || cameraMask == nullptr) return 0;
  *videoMask = 0;
  *cameraMask = 0;
  PropertyRecord range{};
  for (int32_t i = 0; i < kVideoProperties; ++i) {
    if (VideoPage().GetRange(device, i, &range)) *videoMask |= 1u << i;
  }
  for (int32_t i = 0; i < kCameraProperties; ++i) {
    if (CameraPage().GetRange(device, i, &range)) *cameraMask |= 1u << i;
  }
  return 1;
}

int RQTCam_VideoPropGetRange(const DeviceRecord* device, int32_t property, PropertyRecord* out) {
  return VideoPage().GetRange(device, property, out);
}

int RQTCam_VideoPropGet(const DeviceRecord* device, int32_t property, PropertyRecord* out) {
  return VideoPage().Get(device, property, out);
}

int RQTCam_VideoPropSet(const DeviceRecord* device, int32_t property, const PropertyRecord* in) {
  return VideoPage().Set(device, property, in);
}

int RQTCam_CameraPropGetRange(const DeviceRecord* device, int32_t property, PropertyRecord* out) {
  return CameraPage().GetRange(device, property, out);
}

int RQTCam_CameraPropGet(const DeviceRecord* device, int32_t property, PropertyRecord* out) {
  return CameraPage().Get(device, property, out);
}

int RQTCam_CameraPropSet(const DeviceRecord* device, int32_t property, const PropertyRecord* in) {
  return CameraPage().Set(device, property, in);
}
