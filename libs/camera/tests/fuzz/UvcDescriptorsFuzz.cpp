// libFuzzer entry for the USB descriptor walk that finds a camera's extension units: any bytes
// from sysfs must give a list (possibly empty) without reading past them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "libs/camera/v4l2/UvcDescriptors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so that a read past the end is caught.
  const std::vector<uint8_t> bytes(data, data + size);
  const auto units = UvcDescriptors::ExtensionUnits(bytes.data(), bytes.size());
  return units.size() > size ? 1 : 0;
}
