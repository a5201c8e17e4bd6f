#include "phone/hotspot/WindowsVersion.h"

#include <cstdio>
#include <string>

#include "core/utils/GlobalConfig.h"
#include "platform/log/Log.h"

bool IsWindows10OrLater() {
  const std::string text = GlobalConfig::Read("WindowsVersion", "");
  if (text.empty()) {
    return false;
  }
  int major = 0;
  int minor = 0;
  if (std::sscanf(text.c_str(), "%d.%d", &major, &minor) < 1) {
    CLOG(WARNING) << "unreadable WindowsVersion \"" << text << "\"; the elevated service's hotspot is used";
    return false;
  }
  return major >= 10;
}
