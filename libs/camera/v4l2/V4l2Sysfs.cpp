#include "libs/camera/v4l2/V4l2Sysfs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/devices/HardwareId.h"
#include "platform/devnotify/DeviceEvent.h"
#include "platform/devnotify/DeviceInterfacePath.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxAttribute = 4096;
// USB descriptors of one device: a few kilobytes at most.
constexpr std::size_t kMaxDescriptors = 64 * 1024;

unsigned long Hex(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 16); }

// video12 after video2.
bool NodeOrder(const std::string& a, const std::string& b) {
  const auto number = [](const std::string& name) { return std::strtoul(name.c_str() + 5, nullptr, 10); };
  return number(a) < number(b);
}

std::vector<uint8_t> ReadBytes(const fs::path& file, std::size_t limit) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes(limit);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

}  // namespace

std::string V4l2Sysfs::Attribute(const std::string& folder, const std::string& name) {
  const std::vector<uint8_t> bytes = ReadBytes(fs::path(folder) / name, kMaxAttribute);
  std::string text(bytes.begin(), bytes.end());
  return text.substr(0, text.find('\n'));
}

std::vector<std::string> V4l2Sysfs::VideoNodes() const {
  std::vector<std::string> nodes;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(root_ + "/class/video4linux", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("video", 0) == 0) nodes.push_back(name);
  }
  std::sort(nodes.begin(), nodes.end(), NodeOrder);
  return nodes;
}

std::string V4l2Sysfs::NodeInterface(const std::string& node) const {
  std::error_code error;
  const fs::path folder = fs::canonical(root_ + "/class/video4linux/" + node + "/device", error);
  if (error || Attribute(folder.string(), "bInterfaceClass").empty()) return {};
  return folder.string();
}

std::vector<std::string> V4l2Sysfs::Interfaces(const std::string& interfaceClass) const {
  std::vector<std::string> folders;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(root_ + "/bus/usb/devices", error)) {
    const fs::path folder = fs::canonical(entry.path(), error);
    if (error) continue;
    if (entry.path().filename().string().find(':') == std::string::npos) continue;
    if (Hex(Attribute(folder.string(), "bInterfaceClass")) != Hex(interfaceClass)) continue;
    folders.push_back(folder.string());
  }
  std::sort(folders.begin(), folders.end(),
            [](const std::string& a, const std::string& b) { return fs::path(a).filename() < fs::path(b).filename(); });
  return folders;
}

std::string V4l2Sysfs::InterfacePath(const std::string& interfaceFolder) const {
  const std::string device = fs::path(interfaceFolder).parent_path().string();
  platform::DeviceEvent event;
  event.action = "add";
  event.properties["SUBSYSTEM"] = "usb";
  event.properties["DEVTYPE"] = "usb_interface";
  const std::string canonicalRoot = fs::weakly_canonical(root_).string();
  event.properties["DEVPATH"] = interfaceFolder.rfind(canonicalRoot, 0) == 0
                                    ? interfaceFolder.substr(canonicalRoot.size())
                                    : interfaceFolder;
  char text[64];
  std::snprintf(text, sizeof text, "%lx/%lx/%lx", Hex(Attribute(device, "idVendor")),
                Hex(Attribute(device, "idProduct")), Hex(Attribute(device, "bcdDevice")));
  event.properties["PRODUCT"] = text;
  std::snprintf(text, sizeof text, "%lu/%lu/%lu", Hex(Attribute(interfaceFolder, "bInterfaceClass")),
                Hex(Attribute(interfaceFolder, "bInterfaceSubClass")),
                Hex(Attribute(interfaceFolder, "bInterfaceProtocol")));
  event.properties["INTERFACE"] = text;
  return platform::DeviceInterfacePath::FromEvent(event);
}

std::string V4l2Sysfs::HardwareId(const std::string& interfaceFolder) {
  const std::string device = fs::path(interfaceFolder).parent_path().string();
  return platform::HardwareId::Usb(Attribute(device, "idVendor"), Attribute(device, "idProduct"),
                                   Attribute(device, "bcdDevice"));
}

std::string V4l2Sysfs::FriendlyName(const std::string& interfaceFolder) {
  const std::string name = Attribute(interfaceFolder, "interface");
  return name.empty() ? Attribute(fs::path(interfaceFolder).parent_path().string(), "product") : name;
}

std::vector<uint8_t> V4l2Sysfs::Descriptors(const std::string& interfaceFolder) {
  return ReadBytes(fs::path(interfaceFolder).parent_path() / "descriptors", kMaxDescriptors);
}
