#pragma once

#include <cstdint>

#include "libs/camera/devices/PacketChannel.h"

// The host-data EEPROM area reached by command packets (chip variants 0, 1 and 4): at most 512
// bytes in 16 blocks of 32.
class PacketEeprom {
 public:
  static constexpr uint32_t kAreaSize = 512;

  explicit PacketEeprom(PacketChannel& channel) : channel_(channel) {}

  bool Write(uint16_t offset, uint16_t length, const uint8_t* data);
  // Copies min(length, outSize) bytes to `out` and reports that count in `returned`.
  bool Read(uint16_t offset, uint16_t length, uint8_t* out, uint32_t outSize, uint32_t& returned);

 private:
  // The area's size as the camera reports it (256 when it does not), at most 512; false when
  // `offset` + `length` lies beyond it (0x5002).
  bool Size(uint16_t offset, uint16_t length, uint32_t& size);
  bool ReadBlocks(uint32_t blocks, uint8_t* image, uint16_t failureCode);
  // The range check, the size and the blocks read into `image` (a failed block read sets
  // `failureCode` unless it is 0); false when any fails or the camera has no blocks.
  bool Load(uint16_t offset, uint16_t length, uint8_t* image, uint32_t& size, uint16_t failureCode);

  PacketChannel& channel_;
};
