#include "libs/camera/devices/WindowEeprom.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "libs/camera/LastError.h"
#include "libs/camera/RQTCam.h"

namespace {

constexpr uint16_t kHostDataBase = 0x200;
constexpr uint32_t kWriteChunk = 8;

uint16_t WindowAddress(uint32_t offset) { return static_cast<uint16_t>(kHostDataBase + offset); }

bool TooLong(uint16_t length) {
  if (length <= WindowEeprom::kAreaSize) return false;
  LastError::Set(RQTCAM_ERR_BAD_ARGUMENT);
  return true;
}

bool TransferFailed() {
  LastError::Set(RQTCAM_ERR_TRANSFER);
  return false;
}

}  // namespace

bool WindowEeprom::Write(uint16_t offset, uint16_t length, const uint8_t* data) {
  if (TooLong(length)) return false;
  const uint32_t chunks = length / kWriteChunk;
  for (uint32_t i = 0; i < chunks; ++i) {
    if (!unit_.WriteRegisterWindow(WindowAddress(offset + kWriteChunk * i), data + kWriteChunk * i, kWriteChunk)) {
      return TransferFailed();
    }
  }
  for (uint32_t i = chunks * kWriteChunk; i < length; ++i) {
    if (!unit_.WriteRegisterWindow(WindowAddress(offset + i), data + i, 1)) return TransferFailed();
  }
  // The last error keeps the value the command dispatch left (0x4006).
  return true;
}

bool WindowEeprom::Read(uint16_t offset, uint16_t length, uint8_t* out, uint32_t outSize, uint32_t& returned) {
  returned = 0;
  if (TooLong(length)) return false;
  const uint32_t blocks = (length + ExtensionUnit::kWindowBlockSize - 1) / ExtensionUnit::kWindowBlockSize;
  std::vector<uint8_t> image(blocks * ExtensionUnit::kWindowBlockSize);
  for (uint32_t i = 0; i < blocks; ++i) {
    const uint32_t at = ExtensionUnit::kWindowBlockSize * i;
    if (!unit_.ReadRegisterWindow(WindowAddress(offset + at), image.data() + at)) return TransferFailed();
  }
  returned = std::min<uint32_t>(length, outSize);
  std::memcpy(out, image.data(), returned);
  return true;
}
