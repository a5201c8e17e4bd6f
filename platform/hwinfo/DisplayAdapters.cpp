#include "platform/hwinfo/DisplayAdapters.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/log/Log.h"

namespace platform {
namespace {

constexpr char kPciDevices[] = "/sys/bus/pci/devices";

std::mutex rootMutex;
std::string deviceRoot;

std::string DeviceRoot() {
  std::lock_guard<std::mutex> lock(rootMutex);
  return deviceRoot.empty() ? kPciDevices : deviceRoot;
}

// The first line of a sysfs attribute such as "0x030000", lower-cased without "0x"; empty when unreadable.
std::string ReadHex(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string text;
  if (!std::getline(in, text)) {
    return {};
  }
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
    text.erase(0, 2);
  }
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (text.empty() || text.find_first_not_of("0123456789abcdef") != std::string::npos) {
    return {};
  }
  return text;
}

std::string MakerOf(const std::string& vendor) {
  static const std::map<std::string, std::string> makers = {
      {"8086", "Intel"}, {"10de", "NVIDIA"}, {"1002", "AMD"}, {"15ad", "VMware"}};
  const auto found = makers.find(vendor);
  return found == makers.end() ? std::string() : found->second;
}

}  // namespace

bool DisplayAdapters::ReadDescriptions(std::vector<std::string>& descriptions) {
  descriptions.clear();
  const std::filesystem::path root = DeviceRoot();
  std::error_code error;
  std::filesystem::directory_iterator devices(root, error);
  if (error) {
    CLOG(WARNING) << "cannot list " << root.string() << ": " << error.message();
    return false;
  }
  for (const std::filesystem::directory_entry& device : devices) {
    const std::string deviceClass = ReadHex(device.path() / "class");
    if (deviceClass.size() != 6 || deviceClass.compare(0, 2, "03") != 0) {
      continue;
    }
    const std::string vendor = ReadHex(device.path() / "vendor");
    const std::string product = ReadHex(device.path() / "device");
    if (vendor.empty() || product.empty()) {
      continue;
    }
    const std::string maker = MakerOf(vendor);
    descriptions.push_back((maker.empty() ? std::string("Display adapter") : maker + " display adapter") + " " +
                           vendor + ":" + product);
  }
  CLOG(INFO) << descriptions.size() << " display adapter(s)";
  return true;
}

void DisplayAdapters::SetDeviceRootForTesting(const std::string& root) {
  std::lock_guard<std::mutex> lock(rootMutex);
  deviceRoot = root;
}

}  // namespace platform
