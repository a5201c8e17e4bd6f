#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "libs/camera/RQTCam.h"
#include "libs/camera/devices/XuContext.h"

// The open devices: 16 slots, each with a copy of the device's record, its extension-unit context
// and the backend's key for it. A slot is found by the device path. Empty when the library is
// loaded; used under CameraLock.
class DeviceTable {
 public:
  static constexpr std::size_t kSlots = 16;

  struct Slot {
    bool inUse = false;
    DeviceRecord record{};
    XuContext context;
    std::string device;
  };

  static DeviceTable& Instance();

  // The slot in use whose device path equals `path`, or null.
  Slot* Find(const std::string& path);
  // The slot of the device that `device` names; null for a null record or a closed device.
  Slot* Find(const DeviceRecord* device);
  // The first free slot, or null.
  Slot* Free();
  void Clear(Slot& slot);
  void ClearAll();

 private:
  std::array<Slot, kSlots> slots_;
};
