#pragma once

#include <string>
#include <vector>

#include "platform/devices/DeviceEntry.h"

namespace platform {

// The present USB and PCI devices, in enumeration order: from libudev, or, when
// `simulatedTablePath` is set, from that file (one device a line: its hardware id, blanks, then
// "ok" for a working device; any other word marks a problem). Any thread.
class DeviceTable {
 public:
  static std::vector<DeviceEntry> Present(const std::string& simulatedTablePath);

 private:
  static std::vector<DeviceEntry> FromUdev();
  static std::vector<DeviceEntry> FromFile(const std::string& path);
};

}  // namespace platform
