#include "libs/camera/devices/UsbInterfaceList.h"

#include <cstdio>
#include <cstring>

#include "libs/camera/RecordText.h"
#include "libs/camera/devices/HexDigit.h"

namespace {

constexpr uint16_t kLocalTableSize = 16;
constexpr std::size_t kVendorAt = 8;
constexpr std::size_t kProductAt = 17;
constexpr std::size_t kRevisionAt = 26;
constexpr uint32_t kActive = 1;

bool ParseHex4(const std::string& text, std::size_t first, bool revision, uint16_t& value) {
  if (text.size() < first + 4) return false;
  unsigned result = 0;
  for (std::size_t i = first; i < first + 4; ++i) {
    char c = text[i];
    // Some firmware writes the revision's letters as the characters 7 places before A-F.
    if (revision && c >= ':' && c <= '?') c = static_cast<char>(c + 7);
    const int digit = HexDigit::Value(c);
    if (digit < 0) return false;
    result = result << 4 | static_cast<unsigned>(digit);
  }
  value = static_cast<uint16_t>(result);
  return true;
}

}  // namespace

bool UsbInterfaceList::ParseHardwareId(const std::string& id, UsbDeviceRecord& record) {
  return ParseHex4(id, kVendorAt, false, record.vendorId) && ParseHex4(id, kProductAt, false, record.productId) &&
         ParseHex4(id, kRevisionAt, true, record.revision);
}

uint16_t UsbInterfaceList::Fill(CameraBackend& backend, const std::string& deviceClass, UsbDeviceRecord* list,
                                uint16_t capacity) {
  uint16_t count = 0;
  for (const CameraBackend::UsbInterface& usb : backend.UsbInterfaces(deviceClass)) {
    if (count == capacity) break;
    if (usb.flags != kActive) continue;
    UsbDeviceRecord& record = list[count];
    std::memset(&record, 0, sizeof record);
    RecordText::Write(usb.path, record.interfacePath);
    RecordText::Write(usb.friendlyName, record.friendlyName);
    if (ParseHardwareId(usb.hardwareId, record)) ++count;
  }
  return count;
}

std::vector<UsbDeviceRecord> UsbInterfaceList::VideoInterfaces(CameraBackend& backend) {
  std::vector<UsbDeviceRecord> records(kLocalTableSize);
  records.resize(Fill(backend, kVideoClass, records.data(), kLocalTableSize));
  return records;
}

std::string UsbInterfaceList::ClassText(const CameraGuid& guid) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.data1, guid.data2,
                guid.data3, guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5],
                guid.data4[6], guid.data4[7]);
  return text;
}
