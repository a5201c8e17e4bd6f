#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/net/Adapters.h"
#include "tests/support/TestRoot.h"

namespace corvane::test {

// A sysfs look-alike below the test root (in the folder `name`, made anew) that the adapter list
// reads while the object lives: class/net/<name> links to a device node under devices/;
// class/drm/<card> to a DRM node of one.
class FakeSysfs {
 public:
  explicit FakeSysfs(const std::string& name = "sys") : root_(TestRoot() + "/" + name) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ + "/class/net");
  }
  ~FakeSysfs() {
    platform::Adapters::SetSysfsRootForTesting("");
    platform::Adapters::SetRouteTableForTesting("");
  }

  // `devicePath` is below devices/, e.g. "virtual/net/veth0" or "pci0000:00/0000:00:03.0/net/eth0";
  // `address` is the hardware address as the kernel writes it, its length taken from the text.
  // Returns the device node.
  std::string Add(const std::string& name, const std::string& devicePath,
                  const std::string& address = "52:54:00:00:00:01") {
    const std::string node = root_ + "/devices/" + devicePath;
    std::filesystem::create_directories(node);
    std::ofstream(node + "/address") << address << "\n";
    std::ofstream(node + "/addr_len") << (address.size() + 1) / 3 << "\n";
    std::filesystem::create_directory_symlink(node, root_ + "/class/net/" + name);
    return node;
  }

  // A DRM card of the device node below devices/ (e.g. "pci0000:00/0000:00:02.0"), its
  // device/driver link naming `driver`; an empty `driver` leaves the device without one.
  void AddDrmCard(const std::string& card, const std::string& devicePath, const std::string& driver) {
    const std::string node = root_ + "/devices/" + devicePath;
    const std::string drm = node + "/drm/" + card;
    std::filesystem::create_directories(drm);
    std::filesystem::create_directories(root_ + "/class/drm");
    std::filesystem::create_directory_symlink(drm, root_ + "/class/drm/" + card);
    std::filesystem::create_directory_symlink(node, drm + "/device");
    if (!driver.empty()) {
      std::filesystem::create_directories(root_ + "/drivers/" + driver);
      std::filesystem::create_directory_symlink(root_ + "/drivers/" + driver, node + "/driver");
    }
  }

  // What stands for /sys.
  const std::string& Root() const { return root_; }

  void Use() { platform::Adapters::SetSysfsRootForTesting(root_ + "/class/net"); }

 private:
  std::string root_;
};

}  // namespace corvane::test
