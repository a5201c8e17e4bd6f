#pragma once

#include <cstdint>

#include "libs/camera/CameraBackend.h"
#include "libs/camera/RQTCam.h"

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

  CameraBackend::PropertyPage page_;
};
