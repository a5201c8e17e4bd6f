#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libs/camera/CameraBackend.h"
#include "libs/camera/RQTCam.h"

// USB interface records of a device-interface class, as both the USB export and the listing's
// version lookup read them.
class UsbInterfaceList {
 public:
  // The class of video devices' USB interfaces.
  static constexpr const char* kVideoClass = "{6994AD05-93EF-11D0-A3CC-00A0C9223196}";

  // Fills up to `capacity` records with the active interfaces whose hardware id carries vendor,
  // product and revision as four hexadecimal digits each; returns their number.
  static uint16_t Fill(CameraBackend& backend, const std::string& deviceClass, UsbDeviceRecord* list,
                       uint16_t capacity);

  // The video-class interfaces, at most 16.
  static std::vector<UsbDeviceRecord> VideoInterfaces(CameraBackend& backend);

  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  static std::string ClassText(const CameraGuid& guid);

 private:
  static bool ParseHardwareId(const std::string& id, UsbDeviceRecord& record);
};
