#pragma once

#include <functional>
#include <string>

namespace platform {

// The serial number of the first fixed disk, as Windows reports it in Win32_DiskDrive.SerialNumber:
// block devices of udev that are neither virtual, removable nor on USB, in name order, the first
// one that has a serial. Any thread may call; tests may put a reader of their own in place.
class DiskInfo {
 public:
  // Returns false when the device database cannot be read; true with an empty `serial` when no
  // fixed disk has one.
  using Reader = std::function<bool(std::string& serial)>;

  static bool ReadFixedDiskSerial(std::string& serial);
  // Replaces the real reader; an empty one brings it back.
  static void SetReader(Reader reader);
};

}  // namespace platform
