#include "libs/camera/sim/SimScenario.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/json/JsonMembers.h"
#include "libs/camera/sim/SimHex.h"
#include "platform/log/Log.h"

namespace {

constexpr const char* kVideoCaptureClass = "{65e8773d-8f56-11d0-a3b9-00a0c9223196}";

int IntOr(const Json::Value& value, const char* member, int fallback) {
  int number = fallback;
  MemberInt(value, member, number);
  return number;
}

bool BoolOr(const Json::Value& value, const char* member, bool fallback) {
  return value.isObject() && value[member].isBool() ? value[member].asBool() : fallback;
}

const Json::Value& Member(const Json::Value& value, const char* member) {
  static const Json::Value kNull;
  return value.isObject() ? value[member] : kNull;
}

std::string DefaultPath(uint16_t vendor, uint16_t product, std::size_t index) {
  char path[160];
  std::snprintf(path, sizeof path, "\\\\?\\USB#VID_%04X&PID_%04X&MI_00#sim%zu#%s", vendor, product, index,
                kVideoCaptureClass);
  return path;
}

// The picture formats offered when the scenario names none.
std::vector<CameraBackend::VideoFormat> DefaultFormats() {
  return {{2592, 1944, 24, 1, {}}, {1920, 1080, 24, 1, {}}, {640, 480, 16, 2, {}}};
}

constexpr std::streamoff kLargestJpeg = 32 << 20;

// The bytes of the scenario's JPEG file; null without one, or when it cannot be read (logged).
std::shared_ptr<const std::vector<uint8_t>> GivenJpeg(const std::string& path) {
  if (path.empty()) return nullptr;
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
  if (size <= 0 || size > kLargestJpeg) {
    CLOG(WARNING) << "the simulated camera's JPEG " << path << " cannot be read or is over 32 MiB";
    return nullptr;
  }
  file.seekg(0);
  auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<std::size_t>(size));
  if (!file.read(reinterpret_cast<char*>(bytes->data()), size)) return nullptr;
  return bytes;
}

}  // namespace

void SimScenario::ReadFormats(const Json::Value& device, SimCamera::Config& config) {
  config.framesPerSecond = static_cast<uint32_t>(std::clamp(IntOr(device, "fps", 10), 1, 120));
  const Json::Value& list = Member(device, "formats");
  config.formats = list.isArray() ? std::vector<CameraBackend::VideoFormat>() : DefaultFormats();
  for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
    const std::string code = MemberText(list[i], "format");
    const int width = IntOr(list[i], "width", 0), height = IntOr(list[i], "height", 0);
    if (width < 2 || width > kMaxSide || height < 1 || height > kMaxSide) continue;
    CameraBackend::VideoFormat format{static_cast<uint32_t>(width), static_cast<uint32_t>(height), 24, 0, {}};
    if (code == "MJPG") {
      format.formatCode = 1;
    } else if (code == "YUY2") {
      format.formatCode = 2;
      format.bitCount = 16;
    } else if (code != "RGB24") {
      continue;
    }
    config.formats.push_back(format);
  }
  for (CameraBackend::VideoFormat& format : config.formats) {
    format.frameIntervals = {10000000 / config.framesPerSecond};
  }
}

void SimScenario::ReadPackets(const Json::Value& device, SimPacketResponder::Config& packets) {
  packets.eeprom = SimHex::Bytes(MemberText(device, "eeprom"));
  packets.reportedSize = static_cast<uint32_t>(IntOr(device, "eeprom_size", 512));
  packets.sizeFails = BoolOr(device, "eeprom_size_fails", false);
  packets.stillCrop = SimHex::Bytes(MemberText(device, "still_crop"));
  packets.crop = SimHex::Bytes(MemberText(device, "crop"));
  const Json::Value& vendor = Member(device, "vendor");
  if (vendor.isObject()) {
    for (const std::string& key : vendor.getMemberNames()) {
      packets.vendor[static_cast<uint16_t>(std::strtoul(key.c_str(), nullptr, 16))] =
          SimHex::Bytes(MemberText(vendor, key.c_str()));
    }
  }
  const Json::Value& script = Member(device, "script");
  for (Json::ArrayIndex i = 0; script.isArray() && i < script.size(); ++i) {
    const Json::Value& step = script[i];
    using Kind = SimPacketResponder::Scripted::Kind;
    const int notReady = IntOr(step, "not_ready", 0);
    const int badChecksum = IntOr(step, "bad_checksum", 0);
    int status = 0;
    if (notReady > 0) packets.script.push_back({Kind::NotReady, static_cast<uint32_t>(notReady)});
    if (badChecksum > 0) packets.script.push_back({Kind::BadChecksum, static_cast<uint32_t>(badChecksum)});
    if (MemberInt(step, "status", status)) packets.script.push_back({Kind::Status, static_cast<uint32_t>(status)});
  }
}

void SimScenario::ReadProperties(const Json::Value& properties, SimCamera::Config& config) {
  const std::pair<const char*, CameraBackend::PropertyPage> pages[] = {
      {"video", CameraBackend::PropertyPage::Video}, {"camera", CameraBackend::PropertyPage::Camera}};
  for (const auto& [name, page] : pages) {
    const Json::Value& list = Member(properties, name);
    if (!list.isObject()) continue;
    for (const std::string& key : list.getMemberNames()) {
      const Json::Value& p = list[key];
      SimCamera::Property property;
      property.range.minimum = IntOr(p, "min", 0);
      property.range.maximum = IntOr(p, "max", 0);
      property.range.step = IntOr(p, "step", 1);
      property.range.defaultValue = IntOr(p, "default", 0);
      property.range.flags = IntOr(p, "flags", 2);
      property.value = IntOr(p, "value", property.range.defaultValue);
      config.properties[{page, std::atoi(key.c_str())}] = property;
    }
  }
}

SimCamera::Config SimScenario::Device(const Json::Value& device, std::size_t index) {
  SimCamera::Config config;
  config.name = MemberText(device, "name");
  const uint16_t vendor = static_cast<uint16_t>(IntOr(device, "vid", 0x1234));
  const uint16_t product = static_cast<uint16_t>(IntOr(device, "pid", 0x5678));
  if (!MemberText(device, "path", config.path)) config.path = DefaultPath(vendor, product, index);
  config.familyRegister = static_cast<uint16_t>(IntOr(device, "family", 0xD4));
  MemberText(device, "chip", config.chipCode);
  config.version = static_cast<uint16_t>(IntOr(device, "version", 0));
  const Json::Value& nodes = Member(device, "nodes");
  if (nodes.isArray()) {
    config.nodes.clear();
    for (const Json::Value& node : nodes) {
      if (node.isUInt()) config.nodes.push_back(node.asUInt());
    }
  }
  config.unitNode = static_cast<uint32_t>(IntOr(device, "unit", 3));
  config.probeControl = static_cast<uint32_t>(IntOr(device, "probe", 17));
  const Json::Value& registers = Member(device, "registers");
  if (registers.isObject()) {
    for (const std::string& key : registers.getMemberNames()) {
      config.registers[static_cast<uint16_t>(std::atoi(key.c_str()))] =
          static_cast<uint16_t>(IntOr(registers, key.c_str(), 0));
    }
  }
  config.spiReadyStuck = BoolOr(device, "spi_ready_stuck", false);
  ReadPackets(device, config.packets);
  const Json::Value& flash = Member(device, "flash");
  std::string id;
  if (MemberText(flash, "id", id)) config.flash.id = SimHex::Bytes(id);
  config.flash.size = static_cast<std::size_t>(IntOr(flash, "size", 64 * 1024));
  config.flash.busyPolls = IntOr(flash, "busy_polls", 2);
  config.flash.stuckBusy = BoolOr(flash, "stuck_busy", false);
  ReadProperties(Member(device, "properties"), config);
  config.cameraInterface = BoolOr(device, "camera_interface", true);
  config.stillPin = BoolOr(device, "still_pin", true);
  ReadFormats(device, config);
  config.jpeg = GivenJpeg(MemberText(device, "jpeg"));
  return config;
}

std::vector<SimCamera::Config> SimScenario::Devices(const Json::Value& scenario) {
  std::vector<SimCamera::Config> devices;
  const Json::Value& list = Member(scenario, "devices");
  for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) devices.push_back(Device(list[i], i));
  return devices;
}

std::vector<SimScenario::UsbEntry> SimScenario::Usb(const Json::Value& scenario) {
  std::vector<UsbEntry> entries;
  const Json::Value& list = Member(scenario, "usb");
  for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
    const Json::Value& item = list[i];
    UsbEntry entry;
    entry.deviceClass = MemberText(item, "class");
    entry.usb.path = MemberText(item, "path");
    entry.usb.friendlyName = MemberText(item, "name");
    entry.usb.hardwareId = MemberText(item, "hardware_id");
    entry.usb.flags = static_cast<uint32_t>(IntOr(item, "flags", 1));
    entries.push_back(entry);
  }
  return entries;
}
