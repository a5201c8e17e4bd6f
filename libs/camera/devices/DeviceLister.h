#pragma once

#include <cstdint>
#include <vector>

#include "libs/camera/CameraBackend.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/devices/XuContext.h"

// The supported cameras, for both listing exports: at most 16, in enumeration order.
class DeviceLister {
 public:
  static constexpr uint16_t kMaxDevices = 16;

  // Copies up to `capacity` records into `list` and returns their number.
  static uint16_t List(CameraBackend& backend, DeviceRecord* list, uint16_t capacity, DeviceListFilter filter);

 private:
  // The firmware version of a supported camera; false when a variant-3 camera does not give it.
  static bool Version(CameraBackend& backend, const CameraBackend::VideoInput& input, const XuContext& context,
                      const std::vector<UsbDeviceRecord>& videoInterfaces, DeviceRecord& record);
};
