#pragma once

#include <string>
#include <vector>

// Enabling devices by hardware id through the device tool beside the service. Running the tool is
// not available yet: every device reports failure. Command thread only.
class DeviceTool {
 public:
  // The pieces between the separators, empty ones included; an empty rest after the last separator
  // is left out, so "A;" gives A, ";A" an empty piece and A, and "" nothing.
  static std::vector<std::string> SplitString(const std::string& text, const std::string& separator);
  // The device tool for this machine; empty while it is not available.
  static std::string DevtoolPath();
  // False: no device is enabled.
  static bool RunDevtoolForDevice(const std::string& path, const std::string& hardwareId);
};
