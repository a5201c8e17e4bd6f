#pragma once

#include <string>
#include <vector>

namespace platform {

// The display adapters of the machine as Windows' display device class lists them: the PCI
// devices of base class 0x03 in sysfs, each described by its maker's name ("Intel", "NVIDIA",
// "AMD", "VMware" for the vendors 8086, 10de, 1002, 15ad) and its vendor and device numbers.
// Any thread may call; tests and hosts may read a look-alike tree instead of /sys.
class DisplayAdapters {
 public:
  // False when the device folder cannot be read; a device whose files cannot be read is left out.
  static bool ReadDescriptions(std::vector<std::string>& descriptions);
  // The folder that holds one folder per PCI device (the real one: /sys/bus/pci/devices); an
  // empty text brings the real one back.
  static void SetDeviceRootForTesting(const std::string& root);
};

}  // namespace platform
