#include "platform/devices/DeviceTable.h"

#include <libudev.h>

#include <fstream>
#include <sstream>

#include "platform/devices/HardwareId.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

std::string Attribute(udev_device* device, const char* name) {
  const char* value = udev_device_get_sysattr_value(device, name);
  return value != nullptr ? value : "";
}

// A device of the table, or false for what is not a USB device or a PCI function.
bool Entry(udev_device* device, DeviceEntry& entry) {
  const char* subsystemText = udev_device_get_subsystem(device);
  const std::string subsystem = subsystemText != nullptr ? subsystemText : "";
  const char* devtype = udev_device_get_devtype(device);
  if (subsystem == "usb" && devtype != nullptr && std::string(devtype) == "usb_device") {
    entry.hardwareId = HardwareId::Usb(Attribute(device, "idVendor"), Attribute(device, "idProduct"),
                                       Attribute(device, "bcdDevice"));
    entry.problem = Attribute(device, "authorized") == "0" || udev_device_get_driver(device) == nullptr;
    return true;
  }
  if (subsystem == "pci") {
    entry.hardwareId = HardwareId::Pci(Attribute(device, "vendor"), Attribute(device, "device"),
                                       Attribute(device, "subsystem_vendor"), Attribute(device, "subsystem_device"),
                                       Attribute(device, "revision"));
    entry.problem = udev_device_get_driver(device) == nullptr;
    return true;
  }
  return false;
}

}  // namespace

std::vector<DeviceEntry> DeviceTable::Present(const std::string& simulatedTablePath) {
  return simulatedTablePath.empty() ? FromUdev() : FromFile(simulatedTablePath);
}

std::vector<DeviceEntry> DeviceTable::FromUdev() {
  std::vector<DeviceEntry> entries;
  udev* context = udev_new();
  if (context == nullptr) {
    CLOG(ERROR) << "no udev context";
    return entries;
  }
  udev_enumerate* enumerate = udev_enumerate_new(context);
  if (enumerate != nullptr) {
    udev_enumerate_add_match_subsystem(enumerate, "usb");
    udev_enumerate_add_match_subsystem(enumerate, "pci");
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry* item = nullptr;
    udev_list_entry_foreach(item, udev_enumerate_get_list_entry(enumerate)) {
      udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(item));
      if (device == nullptr) {
        continue;
      }
      DeviceEntry entry;
      if (Entry(device, entry)) {
        entries.push_back(entry);
      }
      udev_device_unref(device);
    }
    udev_enumerate_unref(enumerate);
  }
  udev_unref(context);
  return entries;
}

std::vector<DeviceEntry> DeviceTable::FromFile(const std::string& path) {
  std::vector<DeviceEntry> entries;
  std::ifstream file(path);
  if (!file) {
    CLOG(WARNING) << "no device table at " << path;
    return entries;
  }
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream words(line);
    DeviceEntry entry;
    std::string state;
    if (words >> entry.hardwareId >> state) {
      entry.problem = state != "ok";
      entries.push_back(entry);
    }
  }
  return entries;
}

}  // namespace platform
