#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A device-change broadcast in the shape Windows gives its listeners: the event code, the
// device type of the broadcast header and, for device interfaces, the interface path (UTF-8).
struct DeviceBroadcast {
  static constexpr std::uint32_t kDeviceArrival = 0x8000;
  static constexpr std::uint32_t kDeviceRemoveComplete = 0x8004;

  static constexpr std::uint32_t kDevTypeDevNode = 1;
  static constexpr std::uint32_t kDevTypeDeviceInterface = 5;

  std::uint32_t event = 0;
  std::uint32_t deviceType = 0;
  std::string interfacePath;
};

}  // namespace platform
