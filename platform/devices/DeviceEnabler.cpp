#include "platform/devices/DeviceEnabler.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/devices/HardwareId.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string ReadLine(const fs::path& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

bool WriteText(const fs::path& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  file.flush();
  return static_cast<bool>(file);
}

bool HasDriver(const fs::path& device) {
  std::error_code error;
  return fs::exists(device / "driver", error);
}

// The devices of a bus, in name order so runs are repeatable.
std::vector<fs::path> BusDevices(const fs::path& folder) {
  std::vector<fs::path> devices;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    devices.push_back(it->path());
  }
  std::sort(devices.begin(), devices.end());
  return devices;
}

}  // namespace

DeviceEnabler::DeviceEnabler(std::string sysRoot, std::string udevRunRoot, std::chrono::milliseconds settleLimit)
    : sysRoot_(std::move(sysRoot)), udevRunRoot_(std::move(udevRunRoot)), settleLimit_(settleLimit) {}

int DeviceEnabler::Enable(const std::string& hardwareId) {
  const int usb = EnableUsb(hardwareId);
  const int pci = EnablePci(hardwareId);
  return usb < 0 || pci < 0 ? -1 : usb + pci;
}

int DeviceEnabler::EnableUsb(const std::string& hardwareId) {
  int matched = 0;
  bool failed = false;
  for (const fs::path& device : BusDevices(fs::path(sysRoot_) / "bus/usb/devices")) {
    if (!fs::exists(device / "idVendor")) {
      continue;  // an interface, not a device
    }
    const std::string id = HardwareId::Usb(ReadLine(device / "idVendor"), ReadLine(device / "idProduct"),
                                           ReadLine(device / "bcdDevice"));
    if (!HardwareId::Matches(id, hardwareId)) {
      continue;
    }
    ++matched;
    if (ReadLine(device / "authorized") == "0" && !WriteText(device / "authorized", "1")) {
      CLOG(ERROR) << "cannot authorize " << device.filename().string();
      failed = true;
    }
    failed = (!HasDriver(device) && !Probe("usb", device.filename().string())) || failed;
    CLOG(INFO) << id << " at " << device.filename().string();
  }
  return failed ? -1 : matched;
}

int DeviceEnabler::EnablePci(const std::string& hardwareId) {
  int matched = 0;
  bool failed = false;
  for (const fs::path& device : BusDevices(fs::path(sysRoot_) / "bus/pci/devices")) {
    const std::string id =
        HardwareId::Pci(ReadLine(device / "vendor"), ReadLine(device / "device"), ReadLine(device / "subsystem_vendor"),
                        ReadLine(device / "subsystem_device"), ReadLine(device / "revision"));
    if (!HardwareId::Matches(id, hardwareId)) {
      continue;
    }
    ++matched;
    failed = (!HasDriver(device) && !Probe("pci", device.filename().string())) || failed;
    CLOG(INFO) << id << " at " << device.filename().string();
  }
  return failed ? -1 : matched;
}

bool DeviceEnabler::Probe(const std::string& bus, const std::string& name) {
  if (!WriteText(fs::path(sysRoot_) / "bus" / bus / "drivers_probe", name)) {
    CLOG(ERROR) << "no driver probe for " << name;
    return false;
  }
  return true;
}

bool DeviceEnabler::Update() {
  if (!WriteText(fs::path(sysRoot_) / "bus/pci/rescan", "1")) {
    CLOG(ERROR) << "the PCI rescan was refused";
    return false;
  }
  // udev keeps this file while it has events queued.
  const fs::path queue = fs::path(udevRunRoot_) / "queue";
  const auto deadline = std::chrono::steady_clock::now() + settleLimit_;
  std::error_code error;
  while (fs::exists(queue, error)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      CLOG(WARNING) << "udev did not settle in time";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace platform
