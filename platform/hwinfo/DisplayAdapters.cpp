#include "platform/hwinfo/DisplayAdapters.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "platform/log/Log.h"

namespace platform {
namespace {

std::mutex sysfsMutex;
std::string sysfsRoot;

std::filesystem::path SysfsRoot() {
  std::lock_guard<std::mutex> lock(sysfsMutex);
  return sysfsRoot.empty() ? "/sys" : sysfsRoot;
}

// "card0", "card12"; not the connectors ("card0-HDMI-A-1") nor the render nodes ("renderD128").
bool IsCard(const std::string& name) {
  return name.size() > 4 && name.compare(0, 4, "card") == 0 &&
         name.find_first_not_of("0123456789", 4) == std::string::npos;
}

}  // namespace

std::vector<std::string> DisplayAdapters::DrmDrivers() {
  const std::filesystem::path drm = SysfsRoot() / "class" / "drm";
  std::vector<std::string> drivers;
  std::error_code error;
  std::filesystem::directory_iterator cards(drm, error);
  if (error) {
    CLOG(INFO) << "no DRM devices (" << drm.string() << ": " << error.message() << ")";
    return drivers;
  }
  for (const std::filesystem::directory_entry& card : cards) {
    const std::string name = card.path().filename().string();
    if (!IsCard(name)) {
      continue;
    }
    std::error_code unbound;
    const std::filesystem::path driver = std::filesystem::read_symlink(card.path() / "device" / "driver", unbound);
    if (unbound || driver.filename().empty()) {
      CLOG(INFO) << name << " has no kernel driver";
      continue;
    }
    drivers.push_back(name + ": " + driver.filename().string());
  }
  std::sort(drivers.begin(), drivers.end());
  CLOG(INFO) << drivers.size() << " DRM device(s) with a kernel driver";
  return drivers;
}

void DisplayAdapters::SetSysfsRootForTesting(const std::string& root) {
  std::lock_guard<std::mutex> lock(sysfsMutex);
  sysfsRoot = root;
}

}  // namespace platform
