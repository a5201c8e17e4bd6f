#pragma once

#include <json/json.h>

#include <string>
#include <vector>

#include "libs/camera/CameraBackend.h"
#include "libs/camera/sim/SimCamera.h"

// The simulated cameras a JSON scenario describes. Numbers are JSON numbers, bytes hexadecimal
// text. Every member may be left out:
// {"devices": [{"name": "...", "vid": 4660, "pid": 22136, "path": "\\\\?\\USB#VID_1234&PID_5678&MI_00#...",
//               "family": 212, "chip": "DH", "version": 258, "nodes": [2, 3], "unit": 3, "probe": 17,
//               "registers": {"8192": 1}, "spi_ready_stuck": false,
//               "eeprom": "00112233...", "eeprom_size": 512, "eeprom_size_fails": false,
//               "still_crop": "...", "crop": "...", "vendor": {"0286": "..."},
//               "script": [{"not_ready": 5}, {"bad_checksum": 1}, {"status": 4660}],
//               "flash": {"id": "BF2541", "size": 65536, "busy_polls": 2, "stuck_busy": false},
//               "properties": {"video": {"4": {"min": 0, "max": 100, "step": 1, "default": 50,
//                                               "value": 50, "flags": 2}}, "camera": {}},
//               "camera_interface": true, "still_pin": true, "fps": 10, "jpeg": "/path/of/picture.jpg",
//               "formats": [{"width": 2592, "height": 1944, "format": "MJPG" | "YUY2" | "RGB24"}]}],
//  "usb": [{"class": "{6994AD05-93EF-11D0-A3CC-00A0C9223196}", "path": "...", "name": "...",
//           "hardware_id": "USB\\VID_1234&PID_5678&REV_0100", "flags": 1}]}
// A "jpeg" file (up to 32 MiB) is every frame of the MJPG formats, as it is, in place of the pattern.
// A device without a path gets "\\?\USB#VID_vvvv&PID_pppp&MI_00#sim<index>#{65e8773d-...}".
class SimScenario {
 public:
  struct UsbEntry {
    std::string deviceClass;
    CameraBackend::UsbInterface usb;
  };

  static std::vector<SimCamera::Config> Devices(const Json::Value& scenario);
  static std::vector<UsbEntry> Usb(const Json::Value& scenario);

 private:
  static SimCamera::Config Device(const Json::Value& device, std::size_t index);
  static void ReadPackets(const Json::Value& device, SimPacketResponder::Config& packets);
  static void ReadProperties(const Json::Value& properties, SimCamera::Config& config);
  // Without "formats": 2592x1944 and 1920x1080 MJPG, 640x480 YUY2; sides up to kMaxSide.
  static void ReadFormats(const Json::Value& device, SimCamera::Config& config);
  static constexpr int kMaxSide = 4096;
};
