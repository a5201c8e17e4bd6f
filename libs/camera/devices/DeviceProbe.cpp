#include "libs/camera/devices/DeviceProbe.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "libs/camera/LastError.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/RecordText.h"
#include "libs/camera/devices/ChipIdentity.h"
#include "libs/camera/devices/HexDigit.h"
#include "libs/camera/devices/PacketChannel.h"

namespace {

constexpr std::size_t kVendorIdAt = 12;
constexpr std::size_t kProductIdAt = 21;
constexpr auto kResetSettle = std::chrono::milliseconds(100);
constexpr std::size_t kChannelReadLength = 64;

}  // namespace

uint16_t DeviceProbe::HexId(const std::string& path, std::size_t first) {
  unsigned value = 0;
  for (std::size_t i = first; i < first + 4; ++i) {
    const int digit = i < path.size() ? HexDigit::Value(path[i]) : -1;
    value = value << 4 | static_cast<unsigned>(digit < 0 ? 0 : digit);
  }
  return static_cast<uint16_t>(value);
}

bool DeviceProbe::ReadInput(const CameraBackend::VideoInput& input, DeviceRecord& record) {
  std::memset(&record, 0, sizeof record);
  RecordText::Write(input.friendlyName, record.friendlyName);
  RecordText::Write(input.path, record.devicePath);
  const std::string path = RecordText::Read(record.devicePath);
  record.vendorId = HexId(path, kVendorIdAt);
  record.productId = HexId(path, kProductIdAt);
  return !input.friendlyName.empty() && !input.path.empty();
}

bool DeviceProbe::Probe(CameraBackend& backend, const std::string& device, XuContext& context) {
  ExtensionUnit unit(backend, device, XuContext());
  if (!ChipIdentity::LocateExtensionUnit(unit) || !ChipIdentity::ReadChipFamily(unit) ||
      !ChipIdentity::IdentifyCameraChip(unit)) {
    LastError::Set(RQTCAM_ERR_NOT_SUPPORTED);
    return false;
  }
  context = unit.Context();
  return true;
}

void DeviceProbe::ResetPacketChannels(CameraBackend& backend) {
  bool reset = false;
  for (const CameraBackend::VideoInput& input : backend.VideoInputs()) {
    if (input.friendlyName.empty() || input.path.empty()) continue;
    ExtensionUnit unit(backend, input.device, XuContext());
    if (!ChipIdentity::LocateExtensionUnit(unit) || !ChipIdentity::ReadChipFamily(unit)) continue;
    const uint32_t family = unit.Context().variant;
    uint8_t code[10] = {};
    if (!unit.Get(ChipIdentity::ChipCodeControl(family), code, sizeof code)) continue;
    uint8_t channel[kChannelReadLength];
    if (unit.Get(PacketChannel::Control(family), channel, sizeof channel)) continue;
    const uint8_t start = 3;
    const uint8_t end = 0;
    if (unit.Set(ChipIdentity::kPacketReset, &start, 1)) {
      unit.Set(ChipIdentity::kPacketReset, &end, 1);
      reset = true;
    }
  }
  if (reset) std::this_thread::sleep_for(kResetSettle);
}
