#pragma once

#include <cstdint>

#include "libs/camera/CameraBackend.h"

// Which V4L2 control stands for a property of the video or camera page, and which control
// switches its automatic mode.
class V4l2Controls {
 public:
  struct Mapping {
    uint32_t control = 0;  // 0: the camera has no such control
    uint32_t automatic = 0;  // 0: no automatic mode
  };

  static Mapping For(CameraBackend::PropertyPage page, int32_t property);
  // The value that switches the automatic control on or off.
  static int32_t AutomaticValue(uint32_t automatic, bool on);
  static bool IsAutomatic(uint32_t automatic, int32_t value);
};
