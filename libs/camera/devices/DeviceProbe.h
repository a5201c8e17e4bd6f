#pragma once

#include <cstdint>
#include <string>

#include "libs/camera/CameraBackend.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/devices/XuContext.h"

// Reading and probing one video-input device: the steps that listing and opening share.
class DeviceProbe {
 public:
  // Fills the record's name, path and the ids at characters 12-15 and 21-24 of the path; false
  // when the name or the path is missing.
  static bool ReadInput(const CameraBackend::VideoInput& input, DeviceRecord& record);

  // Locates the extension unit and identifies the chip: true for a supported camera, with its
  // context; otherwise the last error says why (0x4009).
  static bool Probe(CameraBackend& backend, const std::string& device, XuContext& context);

  // Frees the packet channel of every camera whose channel does not answer; waits 100 ms at the
  // end when any was reset.
  static void ResetPacketChannels(CameraBackend& backend);

  // Four characters of `path` from `first` as hexadecimal digits; a character that is not one
  // (or is missing) counts as 0.
  static uint16_t HexId(const std::string& path, std::size_t first);
};
