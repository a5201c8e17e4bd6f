#pragma once

#include <string>

namespace platform {

// What a WPA2-PSK access point accepts: a network name of 1 to 32 bytes and a passphrase of 8 to
// 63 printable ASCII characters.
class SoftApCredentials {
 public:
  static bool ValidSsid(const std::string& ssid);
  static bool ValidPassword(const std::string& password);
};

}  // namespace platform
