#pragma once

#include <cstdint>

#include "libs/camera/devices/ExtensionUnit.h"

// Finding a camera's extension unit and telling which bridge chip is behind it: only chip
// variants 3 and 4 are supported.
class ChipIdentity {
 public:
  static constexpr uint16_t kFamilyRegister = 0x20FF;
  static constexpr uint32_t kPacketReset = 9;
  static constexpr uint32_t kVersionControl = 17;
  // {7D5A1D99-5B32-428B-8CAD-671B8A65F37A} as it is stored.
  static constexpr CameraBackend::UnitGuid kVendorUnit = {0x99, 0x1D, 0x5A, 0x7D, 0x32, 0x5B, 0x8B, 0x42,
                                                          0x8C, 0xAD, 0x67, 0x1B, 0x8A, 0x65, 0xF3, 0x7A};

  // Probes the unit's GUIDs over the device's nodes (five passes) and stores node, kind and GUID
  // in the unit's context. Sets no error.
  static bool LocateExtensionUnit(ExtensionUnit& unit);

  // Reads the family register; stores the family in the context's variant. True for families 3
  // and 4; a refusal or a failed transfer sets 0x4009.
  static bool ReadChipFamily(ExtensionUnit& unit);

  // Reads the chip code and stores the variant; true for variants 3 and 4, else 0x4009.
  static bool IdentifyCameraChip(ExtensionUnit& unit);

  // The chip-code control of a family.
  static uint32_t ChipCodeControl(uint32_t family) { return family == 4 || family == 5 ? 28 : 26; }

 private:
  static bool ReadFamilyRegister(ExtensionUnit& unit, uint16_t& value);
};
