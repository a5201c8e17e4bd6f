#include "platform/softap/SoftApCredentials.h"

namespace platform {

bool SoftApCredentials::ValidSsid(const std::string& ssid) { return !ssid.empty() && ssid.size() <= 32; }

bool SoftApCredentials::ValidPassword(const std::string& password) {
  if (password.size() < 8 || password.size() > 63) {
    return false;
  }
  for (const unsigned char c : password) {
    if (c < 0x20 || c > 0x7E) {
      return false;
    }
  }
  return true;
}

}  // namespace platform
