#include "platform/hwinfo/DiskInfo.h"

#include <libudev.h>

#include <map>
#include <mutex>

namespace platform {
namespace {

std::mutex& DiskReaderMutex() {
  static std::mutex mutex;
  return mutex;
}

DiskInfo::Reader& DiskTestReader() {
  static DiskInfo::Reader reader;
  return reader;
}

bool IsFixedDisk(udev_device* device) {
  const char* path = udev_device_get_syspath(device);
  if (path == nullptr || std::string(path).find("/devices/virtual/") != std::string::npos) {
    return false;  // loop, zram, device-mapper and the like
  }
  const char* removable = udev_device_get_sysattr_value(device, "removable");
  if (removable != nullptr && std::string(removable) == "1") {
    return false;
  }
  const char* bus = udev_device_get_property_value(device, "ID_BUS");
  return bus == nullptr || std::string(bus) != "usb";
}

std::string SerialOf(udev_device* device) {
  // udev's short serial where its database has one, else what the driver exposes in sysfs
  // (virtio and NVMe disks).
  const char* shortSerial = udev_device_get_property_value(device, "ID_SERIAL_SHORT");
  if (shortSerial != nullptr && *shortSerial != '\0') {
    return shortSerial;
  }
  for (const char* attribute : {"serial", "device/serial"}) {
    const char* value = udev_device_get_sysattr_value(device, attribute);
    if (value != nullptr && *value != '\0') {
      return value;
    }
  }
  return std::string();
}

bool ReadFromUdev(std::string& serial) {
  udev* context = udev_new();
  if (context == nullptr) {
    return false;
  }
  udev_enumerate* enumerate = udev_enumerate_new(context);
  if (enumerate == nullptr || udev_enumerate_add_match_subsystem(enumerate, "block") < 0 ||
      udev_enumerate_add_match_property(enumerate, "DEVTYPE", "disk") < 0 ||
      udev_enumerate_scan_devices(enumerate) < 0) {
    if (enumerate != nullptr) {
      udev_enumerate_unref(enumerate);
    }
    udev_unref(context);
    return false;
  }
  std::map<std::string, std::string> serialsByName;  // name order gives a stable "first" disk
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
    udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
    if (device == nullptr) {
      continue;
    }
    if (IsFixedDisk(device)) {
      std::string value = SerialOf(device);
      const char* name = udev_device_get_sysname(device);
      if (!value.empty() && name != nullptr) {
        serialsByName.emplace(name, value);
      }
    }
    udev_device_unref(device);
  }
  udev_enumerate_unref(enumerate);
  udev_unref(context);
  if (!serialsByName.empty()) {
    serial = serialsByName.begin()->second;
  }
  return true;
}

}  // namespace

bool DiskInfo::ReadFixedDiskSerial(std::string& serial) {
  serial.clear();
  Reader reader;
  {
    std::lock_guard<std::mutex> lock(DiskReaderMutex());
    reader = DiskTestReader();
  }
  const bool available = reader ? reader(serial) : ReadFromUdev(serial);
  if (!available) {
    serial.clear();
  }
  return available;
}

void DiskInfo::SetReader(Reader reader) {
  std::lock_guard<std::mutex> lock(DiskReaderMutex());
  DiskTestReader() = std::move(reader);
}

}  // namespace platform
