#pragma once

#include <map>
#include <string>

namespace platform {

// One device event as udev reports it: the action ("add", "remove", "bind", ...) and the
// event's properties (SUBSYSTEM, DEVTYPE, DEVPATH, PRODUCT, INTERFACE, HID_ID, ...).
struct DeviceEvent {
  std::string action;
  std::map<std::string, std::string> properties;
};

}  // namespace platform
