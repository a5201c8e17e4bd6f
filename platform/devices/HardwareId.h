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
  // True when `givenId` names the device, letter case aside: its whole id, or that id cut just before
  // one of its "&" (the less specific ids Windows lists after it, such as USB\VID_xxxx&PID_xxxx). A
  // piece of an id ("&", "PID_xxxx") names no device.
  static bool Matches(const std::string& deviceId, const std::string& givenId);
};

}  // namespace platform
