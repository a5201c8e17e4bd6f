#include "libs/camera/devices/PacketEeprom.h"

#include <algorithm>
#include <cstring>

#include "libs/camera/LastError.h"
#include "libs/camera/RQTCam.h"

namespace {

constexpr uint32_t kBlockSize = 32;
constexpr uint32_t kSizeWhenUnknown = 256;

bool BeyondArea(uint32_t offset, uint32_t length, uint32_t area) {
  if (offset + length <= area) return false;
  LastError::Set(RQTCAM_ERR_EEPROM_RANGE);
  return true;
}

}  // namespace

bool PacketEeprom::Size(uint16_t offset, uint16_t length, uint32_t& size) {
  PacketChannel::Packet packet = PacketChannel::Command(0x04, 0x9F, 0x03);
  size = channel_.Exchange(packet) ? static_cast<uint32_t>(packet[0] << 8 | packet[1]) : kSizeWhenUnknown;
  // The image holds 16 blocks, whatever the camera says.
  size = std::min(size, kAreaSize);
  // Bytes past the blocks the camera has would be neither read nor written back.
  return !BeyondArea(offset, length, size / kBlockSize * kBlockSize);
}

bool PacketEeprom::ReadBlocks(uint32_t blocks, uint8_t* image, uint16_t failureCode) {
  for (uint32_t i = 0; i < blocks; ++i) {
    PacketChannel::Packet packet = PacketChannel::Command(0x04, 0x9F, 0x00, static_cast<uint8_t>(i));
    if (!channel_.Exchange(packet)) {
      if (failureCode != 0) LastError::Set(failureCode);
      return false;
    }
    std::memcpy(image + i * kBlockSize, packet.data(), kBlockSize);
  }
  return true;
}

bool PacketEeprom::Load(uint16_t offset, uint16_t length, uint8_t* image, uint32_t& size, uint16_t failureCode) {
  if (BeyondArea(offset, length, kAreaSize) || !Size(offset, length, size)) return false;
  const uint32_t blocks = size / kBlockSize;
  return blocks > 0 && ReadBlocks(blocks, image, failureCode);
}

bool PacketEeprom::Write(uint16_t offset, uint16_t length, const uint8_t* data) {
  uint8_t image[kAreaSize] = {};
  uint32_t size = 0;
  if (!Load(offset, length, image, size, 0)) return false;
  const uint32_t blocks = size / kBlockSize;
  std::memcpy(image + offset, data, length);
  for (uint32_t i = 0; i < blocks; ++i) {
    PacketChannel::Packet packet = PacketChannel::Command(0x24, 0x1F, 0x02, static_cast<uint8_t>(i));
    std::memcpy(&packet[4], image + i * kBlockSize, kBlockSize);
    if (!channel_.Exchange(packet)) return false;
  }
  PacketChannel::Packet checksum = PacketChannel::Command(0x04, 0x9F, 0x01);
  if (!channel_.Exchange(checksum)) return false;
  uint8_t expected = 0;
  for (uint32_t i = 0; i < size; ++i) expected ^= image[i];
  if (checksum[0] != expected) {
    LastError::Set(RQTCAM_ERR_EEPROM_CHECKSUM);
    return false;
  }
  return true;
}

bool PacketEeprom::Read(uint16_t offset, uint16_t length, uint8_t* out, uint32_t outSize, uint32_t& returned) {
  returned = 0;
  uint8_t image[kAreaSize] = {};
  uint32_t size = 0;
  if (!Load(offset, length, image, size, RQTCAM_ERR_EEPROM_READ)) return false;
  returned = std::min<uint32_t>(length, outSize);
  std::memcpy(out, image + offset, returned);
  return true;
}
