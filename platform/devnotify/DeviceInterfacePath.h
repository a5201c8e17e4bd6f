#pragma once

#include <string>

#include "platform/devnotify/DeviceEvent.h"

namespace platform {

// The Windows device-interface path of a udev device, for callers that read the vendor id at
// characters 12-15 and the product id at characters 21-24:
//   USB device:         \\?\USB#VID_046D&PID_C52B#<serial>#{a5dcbf10-6530-11d2-901f-00c04fb951ed}
//   USB video function: \\?\USB#VID_046D&PID_0825&MI_00#<instance>#{65e8773d-8f56-11d0-a3b9-00a0c9223196}
//   USB HID device:     \\?\HID#VID_046D&PID_C52B&MI_01#<instance>#{4d1e55b2-f16f-11cf-88cb-001111000030}
// Only properties that the kernel sends with both "add" and "remove" go in (and the udev serial
// of a USB device, which udev repeats on removal), so one device gives one text both ways.
class DeviceInterfacePath {
 public:
  // The path, or empty when Windows would give the device no device interface.
  static std::string FromEvent(const DeviceEvent& event);
};

}  // namespace platform
