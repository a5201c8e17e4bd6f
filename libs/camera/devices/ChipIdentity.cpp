#include "libs/camera/devices/ChipIdentity.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "libs/camera/LastError.h"
#include "libs/camera/RQTCam.h"

namespace {

// Entries 3, 4 and 6 of the unit table, the ones probed; all name the same unit.
constexpr CameraBackend::UnitGuid kProbedUnits[] = {ChipIdentity::kVendorUnit, ChipIdentity::kVendorUnit,
                                                   ChipIdentity::kVendorUnit};

constexpr int kLocatePasses = 5;
constexpr auto kLocatePause = std::chrono::milliseconds(10);
constexpr uint32_t kProbeControl = 17;
constexpr uint32_t kSecondProbeControl = 11;
constexpr std::size_t kProbeLength = 64;
constexpr std::size_t kChipCodeLength = 10;
// Index = chip variant; 7 stands for a code that is not here.
constexpr const char* kChipCodes[] = {"AH", "BH", "CH", "PH", "DH", "EH", "DH"};
constexpr uint32_t kUnknownChip = 7;

uint32_t FamilyOf(uint16_t value) {
  const unsigned b = value & 0xFF;
  if ((b & 0xD0) == 0xD0) return 4;
  if ((b & 0xC0) == 0xC0) return 5;
  if ((b & 0xA0) == 0xA0 && value >= 0xA2) return 3;
  if (value == 0xA0) return 1;
  return 0;
}

}  // namespace

bool ChipIdentity::LocateExtensionUnit(ExtensionUnit& unit) {
  const std::vector<uint32_t> nodes = unit.Backend().ExtensionNodes(unit.Device());
  if (nodes.empty()) return false;
  uint8_t probe[kProbeLength];
  for (int pass = 0; pass < kLocatePasses; ++pass) {
    for (const auto& guid : kProbedUnits) {
      for (const uint32_t node : nodes) {
        XuContext& context = unit.Context();
        context.guid = guid;
        context.node = node;
        if (unit.Get(kProbeControl, probe, sizeof probe)) {
          context.variant = 1;
          return true;
        }
        if (unit.Get(kSecondProbeControl, probe, sizeof probe)) {
          context.variant = 3;
          return true;
        }
      }
    }
    std::this_thread::sleep_for(kLocatePause);
  }
  return false;
}

bool ChipIdentity::ReadFamilyRegister(ExtensionUnit& unit, uint16_t& value) {
  if (!unit.ReadBridgeRegister(kFamilyRegister, value)) {
    LastError::Set(RQTCAM_ERR_NOT_SUPPORTED);
    return false;
  }
  return true;
}

bool ChipIdentity::ReadChipFamily(ExtensionUnit& unit) {
  uint16_t value = 0;
  if (!ReadFamilyRegister(unit, value)) return false;
  const uint32_t family = FamilyOf(value);
  unit.Context().variant = family;
  const bool accepted = (family == 4 || family == 3);
  if (!accepted) LastError::Set(RQTCAM_ERR_NOT_SUPPORTED);
  return accepted;
}

bool ChipIdentity::IdentifyCameraChip(ExtensionUnit& unit) {
  if (!ReadChipFamily(unit)) return false;
  uint8_t code[kChipCodeLength] = {};
  if (!unit.Get(ChipCodeControl(unit.Context().variant), code, sizeof code)) {
    LastError::Set(RQTCAM_ERR_NOT_SUPPORTED);
    return false;
  }
  uint32_t variant = kUnknownChip;
  for (uint32_t i = 0; i < kUnknownChip; ++i) {
    if (std::memcmp(code, kChipCodes[i], 2) == 0) {
      variant = i;
      break;
    }
  }
  unit.Context().variant = variant;
  if (variant == 3 || variant == 4) return true;
  LastError::Set(RQTCAM_ERR_NOT_SUPPORTED);
  return false;
}
