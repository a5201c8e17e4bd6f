// The custom-data block kept in the board camera's memory: "LEN:", the length big-endian, the text
// and zero bytes up to 3584.
#include <cstring>
#include <vector>

#include "companions/boardcamera/CameraUtils.h"
#include "companions/boardcamera/CameraUtilsImpl.h"
#include "platform/log/Log.h"

namespace {

constexpr char kCustomDataHeader[4] = {'L', 'E', 'N', ':'};
constexpr uint16_t kBlockSize = 3584;
constexpr std::size_t kTextOffset = 6;
constexpr std::size_t kMaxText = kBlockSize - kTextOffset - 1;
constexpr uint32_t kWriteEeprom = 0x1007;
constexpr uint32_t kReadEeprom = 0x1008;

}  // namespace

bool CameraUtils::ReadCustomData(std::string* text) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (impl_->deviceIndex == -1) impl_->SelectDevice();
  if (!impl_->HasDevice()) {
    CLOG(ERROR) << "Device is invalid";
    return false;
  }
  std::vector<uint8_t> block(kBlockSize, 0);
  EepromBlock input{0, kBlockSize, block.data()};
  uint32_t returned = 0;
  if (impl_->library.DeviceIOCtrl(&impl_->openedDevice, kReadEeprom, &input, sizeof input, block.data(), kBlockSize,
                                  &returned) == 0) {
    CLOG(ERROR) << "Read EEPROM data failure.";
    return false;
  }
  if (std::memcmp(block.data(), kCustomDataHeader, sizeof kCustomDataHeader) != 0) return false;
  text->assign(reinterpret_cast<const char*>(block.data()) + kTextOffset, kBlockSize - kTextOffset);
  return true;
}

bool CameraUtils::WriteCustomData(const std::string& text) {
  if (text.size() > kMaxText) {
    CLOG(ERROR) << "custom data too large to store";
    return false;
  }
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (!impl_->library.IsLoaded()) return false;
  std::vector<uint8_t> block(kBlockSize, 0);
  std::memcpy(block.data(), kCustomDataHeader, sizeof kCustomDataHeader);
  block[4] = static_cast<uint8_t>(text.size() >> 8);
  block[5] = static_cast<uint8_t>(text.size() & 0xFF);
  std::memcpy(block.data() + kTextOffset, text.data(), text.size());
  EepromBlock input{0, kBlockSize, block.data()};
  uint32_t returned = 0;
  if (impl_->library.DeviceIOCtrl(&impl_->openedDevice, kWriteEeprom, &input, 3588, nullptr, 0, &returned) == 0) {
    CLOG(ERROR) << "Write EEPROM data failure";
    return false;
  }
  return true;
}
