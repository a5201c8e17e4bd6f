#pragma once

#include <cstdint>

#include "libs/camera/devices/ExtensionUnit.h"

// The host-data area reached through the register window (chip variant 3): from register 0x200
// on, at most 3584 bytes; addresses are 16-bit and wrap.
class WindowEeprom {
 public:
  static constexpr uint32_t kAreaSize = 3584;

  explicit WindowEeprom(ExtensionUnit& unit) : unit_(unit) {}

  bool Write(uint16_t offset, uint16_t length, const uint8_t* data);
  bool Read(uint16_t offset, uint16_t length, uint8_t* out, uint32_t outSize, uint32_t& returned);

 private:
  ExtensionUnit& unit_;
};
