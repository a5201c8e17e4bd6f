#pragma once

#include <string>

namespace platform {

// A present device: its first hardware id and whether it has a problem (not authorized or no
// driver bound).
struct DeviceEntry {
  std::string hardwareId;
  bool problem = false;
};

}  // namespace platform
