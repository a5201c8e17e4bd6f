#include "platform/devices/HardwareId.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

unsigned long Hex(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 16); }

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

}  // namespace

std::string HardwareId::Usb(const std::string& vendor, const std::string& product, const std::string& revision) {
  char id[64];
  std::snprintf(id, sizeof(id), "USB\\VID_%04lX&PID_%04lX&REV_%04lX", Hex(vendor) & 0xFFFF, Hex(product) & 0xFFFF,
                Hex(revision) & 0xFFFF);
  return id;
}

std::string HardwareId::Pci(const std::string& vendor, const std::string& device, const std::string& subsystemVendor,
                            const std::string& subsystemDevice, const std::string& revision) {
  char id[80];
  std::snprintf(id, sizeof(id), "PCI\\VEN_%04lX&DEV_%04lX&SUBSYS_%04lX%04lX&REV_%02lX", Hex(vendor) & 0xFFFF,
                Hex(device) & 0xFFFF, Hex(subsystemDevice) & 0xFFFF, Hex(subsystemVendor) & 0xFFFF,
                Hex(revision) & 0xFF);
  return id;
}

bool HardwareId::Matches(const std::string& deviceId, const std::string& givenId) {
  const std::string device = Upper(deviceId);
  const std::string given = Upper(givenId);
  if (given.empty() || device.compare(0, given.size(), given) != 0) {
    return false;
  }
  return given.size() == device.size() || device[given.size()] == '&';
}

}  // namespace platform
