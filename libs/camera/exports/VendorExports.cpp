#include <algorithm>
#include <cstring>
#include <mutex>

#include "libs/camera/CameraLock.h"
#include "libs/camera/LastError.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/devices/ActiveBackend.h"
#include "libs/camera/devices/DeviceTable.h"
#include "libs/camera/devices/PacketChannel.h"
#include "libs/camera/devices/PacketEeprom.h"
#include "libs/camera/devices/WindowEeprom.h"
#include "platform/log/Log.h"

namespace {

constexpr uint32_t kVendorAnswer = 0x1002;
constexpr uint32_t kEepromWrite = 0x1007;
constexpr uint32_t kEepromRead = 0x1008;
constexpr uint32_t kVendorWord = 0x1009;
constexpr uint32_t kVendorE022 = 0xE022;
constexpr uint32_t kVendorE025 = 0xE025;

int BadArgument() {
  LastError::Set(RQTCAM_ERR_BAD_ARGUMENT);
  return 0;
}

bool UsesPacketEeprom(uint16_t variant) { return variant == 0 || variant == 1 || variant == 4; }

// The EEPROM block record in `in`; null when `in` cannot hold one.
const EepromBlock* BlockOf(const void* in, uint32_t inSize) {
  return in != nullptr && inSize >= sizeof(EepromBlock) ? static_cast<const EepromBlock*>(in) : nullptr;
}

int EepromWrite(ExtensionUnit& unit, PacketChannel& channel, uint16_t variant, const void* in, uint32_t inSize) {
  const EepromBlock* block = BlockOf(in, inSize);
  if (block == nullptr || (block->data == nullptr && block->length != 0)) return BadArgument();
  if (UsesPacketEeprom(variant)) return PacketEeprom(channel).Write(block->offset, block->length, block->data);
  return WindowEeprom(unit).Write(block->offset, block->length, block->data);
}

int EepromRead(ExtensionUnit& unit, PacketChannel& channel, uint16_t variant, const void* in, uint32_t inSize,
               void* out, uint32_t outSize, uint32_t* returned) {
  const EepromBlock* block = BlockOf(in, inSize);
  if (block == nullptr || out == nullptr || outSize == 0 || returned == nullptr) return BadArgument();
  uint8_t* bytes = static_cast<uint8_t*>(out);
  if (UsesPacketEeprom(variant)) {
    return PacketEeprom(channel).Read(block->offset, block->length, bytes, outSize, *returned);
  }
  return WindowEeprom(unit).Read(block->offset, block->length, bytes, outSize, *returned);
}

int StatusCommand(PacketChannel& channel, PacketChannel::Packet packet) { return channel.Exchange(packet); }

int DeviceIoControl(const DeviceRecord* device, uint32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize,
                    uint32_t* returned) {
  if (device == nullptr) return BadArgument();
  const DeviceTable::Slot* slot = DeviceTable::Instance().Find(device);
  if (slot == nullptr) {
    LastError::Set(RQTCAM_ERR_NOT_OPEN);
    return 0;
  }
  ExtensionUnit unit(ActiveBackend::Get(), slot->device, slot->context);
  PacketChannel channel(unit);
  LastError::Set(RQTCAM_ERR_UNKNOWN_COMMAND);
  switch (code) {
    case kVendorAnswer: {
      if (out == nullptr || returned == nullptr || outSize == 0) return BadArgument();
      PacketChannel::Packet packet = PacketChannel::Command(0x02, 0x86);
      if (!channel.Exchange(packet)) return 0;
      *returned = std::min<uint32_t>(outSize, PacketChannel::kAnswerSize);
      std::memcpy(out, packet.data(), *returned);
      return 1;
    }
    case kEepromWrite:
      return EepromWrite(unit, channel, device->chipVariant, in, inSize);
    case kEepromRead:
      return EepromRead(unit, channel, device->chipVariant, in, inSize, out, outSize, returned);
    case kVendorWord: {
      if (out == nullptr || returned == nullptr || outSize < 2) return BadArgument();
      PacketChannel::Packet packet = PacketChannel::Command(0x02, 0x8D);
      if (!channel.Exchange(packet)) return 0;
      uint8_t* bytes = static_cast<uint8_t*>(out);
      bytes[0] = packet[1];
      bytes[1] = packet[0];
      *returned = 2;
      return 1;
    }
    case kVendorE022:
      return StatusCommand(channel, PacketChannel::Command(0x1F, 0x26, 0x04));
    case kVendorE025:
      return StatusCommand(channel, PacketChannel::Command(0x17, 0x27, 0x02));
    default:
      return 0;
  }
}

}  // namespace

int RQTCam_DeviceIOCtrl(const DeviceRecord* device, uint32_t code, void* in, uint32_t inSize, void* out,
                        uint32_t outSize, uint32_t* returned) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  const int result = DeviceIoControl(device, code, in, inSize, out, outSize, returned);
  if (result == 0) CLOG(WARNING) << "code 0x" << std::hex << code << " failed: 0x" << LastError::Get();
  return result;
}
