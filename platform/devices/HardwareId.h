#pragma once

#include <string>

namespace platform {

// Windows-style first hardware ids of USB and PCI devices, from the hexadecimal numbers that sysfs
// and udev show ("0x8086" or "8086"), and the match the device check makes.
class HardwareId {
 public:
  // USB\VID_xxxx&PID_xxxx&REV_xxxx
  static std::string Usb(const std::string& vendor, const std::string& product, const std::string& revision);
  // PCI\VEN_xxxx&DEV_xxxx&SUBSYS_ssssvvvv&REV_xx (subsystem device, then subsystem vendor)
  static std::string Pci(const std::string& vendor, const std::string& device, const std::string& subsystemVendor,
                         const std::string& subsystemDevice, const std::string& revision);
  // True when `deviceId` holds `givenId` anywhere, letter case aside.
  static bool Matches(const std::string& deviceId, const std::string& givenId);
};

}  // namespace platform
