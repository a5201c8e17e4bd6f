#pragma once

#include <cstdint>

#include "libs/camera/CameraBackend.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/devices/DeviceTable.h"

// The range, get and set calls of one property page (video-processing amplifier or camera
// control) on an open camera, with their range check and error codes.
class PropertyAccess {
 public:
  explicit PropertyAccess(CameraBackend::PropertyPage page) : page_(page) {}

  int GetRange(const DeviceRecord* device, int32_t property, PropertyRecord* out);
  int Get(const DeviceRecord* device, int32_t property, PropertyRecord* out);
  int Set(const DeviceRecord* device, int32_t property, const PropertyRecord* in);

 private:
  // Sets the error of a backend failure; true when it succeeded.
  static bool Succeeded(CameraBackend::PropertyResult result);
  // The open device's slot for a range or get call; null (0x5001) without one or without `out`.
  static const DeviceTable::Slot* OpenSlot(const DeviceRecord* device, const PropertyRecord* out);

  CameraBackend::PropertyPage page_;
};
