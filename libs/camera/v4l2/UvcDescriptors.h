#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "libs/camera/CameraBackend.h"

// The extension units a UVC camera declares in its USB descriptors (the sysfs "descriptors"
// file: the device descriptor, then the configuration descriptors).
class UvcDescriptors {
 public:
  struct ExtensionUnit {
    uint8_t unitId;
    CameraBackend::UnitGuid guid;
  };

  // Every VC_EXTENSION_UNIT descriptor inside a video-control interface, in order. Reads only
  // within `length`; a descriptor that claims more than is left ends the walk.
  static std::vector<ExtensionUnit> ExtensionUnits(const uint8_t* data, std::size_t length);
};
