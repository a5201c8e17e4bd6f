#include "libs/camera/v4l2/UvcDescriptors.h"

#include <algorithm>

namespace {

constexpr uint8_t kInterfaceDescriptor = 0x04;
constexpr uint8_t kClassSpecificInterface = 0x24;
constexpr uint8_t kExtensionUnitSubtype = 0x06;
constexpr uint8_t kVideoClass = 0x0E;
constexpr uint8_t kVideoControlSubclass = 0x01;
// bLength, bDescriptorType, bDescriptorSubtype, bUnitID, guidExtensionCode.
constexpr std::size_t kExtensionUnitHead = 20;
constexpr std::size_t kInterfaceLength = 9;

}  // namespace

std::vector<UvcDescriptors::ExtensionUnit> UvcDescriptors::ExtensionUnits(const uint8_t* data, std::size_t length) {
  std::vector<ExtensionUnit> units;
  bool inVideoControl = false;
  std::size_t at = 0;
  while (data != nullptr && at + 2 <= length) {
    const std::size_t size = data[at];
    if (size < 2 || size > length - at) break;
    const uint8_t* d = data + at;
    if (d[1] == kInterfaceDescriptor && size >= kInterfaceLength) {
      inVideoControl = d[5] == kVideoClass && d[6] == kVideoControlSubclass;
    } else if (inVideoControl && d[1] == kClassSpecificInterface && size >= kExtensionUnitHead &&
               d[2] == kExtensionUnitSubtype) {
      ExtensionUnit unit{d[3], {}};
      std::copy_n(d + 4, unit.guid.size(), unit.guid.begin());
      units.push_back(unit);
    }
    at += size;
  }
  return units;
}
