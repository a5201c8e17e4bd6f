#include "platform/hwinfo/DiskInfo.h"

#include <libudev.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace platform {
namespace {

namespace fs = std::filesystem;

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

// A whole disk's link in /sys/block that leads into /sys/devices/virtual/ (loop, zram,
// device-mapper and the like).
bool IsVirtualDiskLink(const fs::path& link) {
  std::error_code error;
  return fs::read_symlink(link, error).string().find("/devices/virtual/") != std::string::npos;
}

bool ReadFromUdev(std::string& serial) {
  // /sys/block names every whole disk and no partition. The virtual ones are passed over by their
  // link before udev reads anything of them: a machine with dozens of loop devices (one a snap
  // package) would otherwise have each read at every start.
  std::error_code error;
  fs::directory_iterator disk("/sys/block", error);
  if (error) {
    return false;
  }
  udev* context = udev_new();
  if (context == nullptr) {
    return false;
  }
  std::map<std::string, std::string> serialsByName;  // name order gives a stable "first" disk
  for (; !error && disk != fs::directory_iterator(); disk.increment(error)) {
    const std::string name = disk->path().filename().string();
    if (IsVirtualDiskLink(disk->path())) {
      continue;
    }
    udev_device* device = udev_device_new_from_subsystem_sysname(context, "block", name.c_str());
    if (device == nullptr) {
      continue;
    }
    if (IsFixedDisk(device)) {
      std::string value = SerialOf(device);
      if (!value.empty()) {
        serialsByName.emplace(name, value);
      }
    }
    udev_device_unref(device);
  }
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
