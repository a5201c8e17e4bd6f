#include "platform/devnotify/DeviceInterfacePath.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace platform {

namespace {

constexpr const char* kUsbDeviceGuid = "{a5dcbf10-6530-11d2-901f-00c04fb951ed}";
constexpr const char* kVideoCaptureGuid = "{65e8773d-8f56-11d0-a3b9-00a0c9223196}";
constexpr const char* kHidGuid = "{4d1e55b2-f16f-11cf-88cb-001111000030}";

constexpr unsigned kUsbClassVideo = 0x0E;
constexpr unsigned kVideoSubclassControl = 0x01;
constexpr unsigned kHidBusUsb = 0x0003;
// Windows keeps instance ids well below 200 characters.
constexpr std::size_t kMaxInstanceLength = 126;

std::string Property(const DeviceEvent& event, const char* key) {
  const auto it = event.properties.find(key);
  return it == event.properties.end() ? std::string() : it->second;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// 1 to `maxDigits` digits of `base`, at most `limit`.
std::optional<unsigned> ParseNumber(const std::string& text, int base, std::size_t maxDigits, unsigned limit) {
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  unsigned long value = 0;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
  }
  if (value > limit) return std::nullopt;
  return static_cast<unsigned>(value);
}

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string SysName(const DeviceEvent& event) {
  const std::string devpath = Property(event, "DEVPATH");
  return devpath.substr(devpath.rfind('/') + 1);
}

// '#' and '\' separate the parts of the path; keep the instance to plain characters.
std::string InstanceText(const std::string& raw) {
  std::string text = raw.substr(0, kMaxInstanceLength);
  for (char& c : text) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                       c == '.' || c == '-' || c == '_';
    if (!plain) c = '_';
  }
  return text;
}

std::string Compose(const char* enumerator, unsigned vendor, unsigned product,
                    std::optional<unsigned> interfaceNumber, const std::string& instance, const char* guid) {
  std::string path = std::string("\\\\?\\") + enumerator + "#VID_" + Hex(vendor, 4) + "&PID_" + Hex(product, 4);
  if (interfaceNumber) path += "&MI_" + Hex(*interfaceNumber, 2);
  return path + "#" + instance + "#" + guid;
}

// The interface number from a USB interface's kernel name "1-2.3:1.0".
std::optional<unsigned> UsbInterfaceNumber(const std::string& sysName) {
  const std::size_t colon = sysName.rfind(':');
  const std::size_t dot = sysName.rfind('.');
  if (colon == std::string::npos || dot == std::string::npos || dot < colon) return std::nullopt;
  return ParseNumber(sysName.substr(dot + 1), 10, 3, 0xFF);
}

std::string UsbPath(const DeviceEvent& event) {
  // PRODUCT is "vendor/product/release" in hexadecimal without leading zeros.
  const std::vector<std::string> product = Split(Property(event, "PRODUCT"), '/');
  if (product.size() != 3) return {};
  const auto vendorId = ParseNumber(product[0], 16, 4, 0xFFFF);
  const auto productId = ParseNumber(product[1], 16, 4, 0xFFFF);
  if (!vendorId || !productId) return {};

  const std::string devType = Property(event, "DEVTYPE");
  const std::string sysName = InstanceText(SysName(event));
  if (sysName.empty()) return {};
  if (devType == "usb_device") {
    const std::string serial = InstanceText(Property(event, "ID_SERIAL_SHORT"));
    return Compose("USB", *vendorId, *productId, std::nullopt, serial.empty() ? sysName : serial, kUsbDeviceGuid);
  }
  if (devType == "usb_interface") {
    // INTERFACE is "class/subclass/protocol" in decimal; only a camera's control interface
    // carries a device interface of its own (HID functions come as "hid" devices).
    const std::vector<std::string> klass = Split(Property(event, "INTERFACE"), '/');
    const auto number = UsbInterfaceNumber(SysName(event));
    if (klass.size() != 3 || !number) return {};
    if (ParseNumber(klass[0], 10, 3, 0xFF) != kUsbClassVideo ||
        ParseNumber(klass[1], 10, 3, 0xFF) != kVideoSubclassControl) {
      return {};
    }
    return Compose("USB", *vendorId, *productId, number, sysName, kVideoCaptureGuid);
  }
  return {};
}

std::string HidPath(const DeviceEvent& event) {
  // HID_ID is "bus:vendor:product" in hexadecimal, 4 and 8 and 8 digits.
  const std::vector<std::string> id = Split(Property(event, "HID_ID"), ':');
  if (id.size() != 3 || ParseNumber(id[0], 16, 8, 0xFFFF) != kHidBusUsb) return {};
  const auto vendorId = ParseNumber(id[1], 16, 8, 0xFFFF);
  const auto productId = ParseNumber(id[2], 16, 8, 0xFFFF);
  if (!vendorId || !productId) return {};
  const std::string sysName = InstanceText(SysName(event));
  if (sysName.empty()) return {};

  // HID_PHYS of a USB device ends in "/input<interface number>".
  std::optional<unsigned> number;
  const std::string phys = Property(event, "HID_PHYS");
  const std::size_t input = phys.rfind("/input");
  if (input != std::string::npos) number = ParseNumber(phys.substr(input + 6), 10, 3, 0xFF);
  return Compose("HID", *vendorId, *productId, number, sysName, kHidGuid);
}

}  // namespace

std::string DeviceInterfacePath::FromEvent(const DeviceEvent& event) {
  const std::string subsystem = Property(event, "SUBSYSTEM");
  if (subsystem == "usb") return UsbPath(event);
  if (subsystem == "hid") return HidPath(event);
  return {};
}

}  // namespace platform
