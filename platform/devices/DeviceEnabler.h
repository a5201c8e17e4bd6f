#pragma once

#include <chrono>
#include <string>

namespace platform {

// The device tool's work on sysfs: `Enable` authorizes matching USB devices and has the kernel
// probe a driver for matching USB devices and PCI functions that have none; `Update` rescans the
// PCI bus and waits, bounded, until udev has handled the events. The roots are "/sys" and
// "/run/udev" on a real system.
class DeviceEnabler {
 public:
  DeviceEnabler(std::string sysRoot, std::string udevRunRoot, std::chrono::milliseconds settleLimit);

  // The number of matching devices; -1 when a write failed.
  int Enable(const std::string& hardwareId);
  // False when the rescan could not be asked for or udev did not settle in time.
  bool Update();

 private:
  int EnableUsb(const std::string& hardwareId);
  int EnablePci(const std::string& hardwareId);
  bool Probe(const std::string& bus, const std::string& name);

  std::string sysRoot_;
  std::string udevRunRoot_;
  std::chrono::milliseconds settleLimit_;
};

}  // namespace platform
