#pragma once

#include <string>
#include <vector>

// What the V4L2 backend reads of sysfs below a root ("/sys", or a tree a test lays out):
// capture nodes under class/video4linux and USB interfaces under bus/usb/devices.
class V4l2Sysfs {
 public:
  explicit V4l2Sysfs(std::string root) : root_(std::move(root)) {}

  // Names of the video4linux nodes ("video0", ...), in number order.
  std::vector<std::string> VideoNodes() const;
  // The USB interface folder a node belongs to; empty when it is not a USB device.
  std::string NodeInterface(const std::string& node) const;
  // Folders of the USB interfaces of a class (two hexadecimal digits, "0e"), in name order.
  std::vector<std::string> Interfaces(const std::string& interfaceClass) const;

  // The interface's device path, as device-interface paths are written; empty when it has none.
  std::string InterfacePath(const std::string& interfaceFolder) const;
  // "USB\VID_xxxx&PID_xxxx&REV_xxxx" of the interface's device.
  static std::string HardwareId(const std::string& interfaceFolder);
  // The interface's name, else its device's product name.
  static std::string FriendlyName(const std::string& interfaceFolder);
  // The raw USB descriptors of the interface's device.
  static std::vector<uint8_t> Descriptors(const std::string& interfaceFolder);

  // The first line of a sysfs attribute, at most 4096 bytes.
  static std::string Attribute(const std::string& folder, const std::string& name);

 private:
  std::string root_;
};
