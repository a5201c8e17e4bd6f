#include "libs/camera/devices/ExtensionUnit.h"

#include <algorithm>
#include <cstring>
#include <utility>

ExtensionUnit::ExtensionUnit(CameraBackend& backend, std::string device, const XuContext& context)
    : backend_(backend), device_(std::move(device)), context_(context) {}

bool ExtensionUnit::Get(uint32_t control, uint8_t* data, std::size_t length, CameraBackend::XuRequest request) {
  context_.control = control;
  return backend_.XuGet(device_, context_.guid, context_.node, control, data, length, request);
}

bool ExtensionUnit::Set(uint32_t control, const uint8_t* data, std::size_t length) {
  context_.control = control;
  return backend_.XuSet(device_, context_.guid, context_.node, control, data, length);
}

bool ExtensionUnit::Get16(uint32_t control, uint16_t& value) {
  uint8_t bytes[2] = {};
  if (!Get(control, bytes, sizeof bytes)) return false;
  value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  return true;
}

bool ExtensionUnit::Set16(uint32_t control, uint16_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
  return Set(control, bytes, sizeof bytes);
}

bool ExtensionUnit::ReadBridgeRegister(uint16_t address, uint16_t& value) {
  return Set16(kRegisterAddress, address) && Get16(kRegisterValue, value);
}

bool ExtensionUnit::WriteBridgeRegister(uint16_t address, uint16_t value) {
  return Set16(kRegisterAddress, address) && Set16(kRegisterValue, value);
}

uint32_t ExtensionUnit::WindowAddressControl() const { return context_.variant == 0 ? 17 : 18; }

bool ExtensionUnit::WriteRegisterWindow(uint16_t address, const uint8_t* bytes, std::size_t n) {
  if (!Set16(WindowAddressControl(), address)) return false;
  if (n == 1) return Set(WindowAddressControl() + 1, bytes, 1);
  uint8_t block[kWindowBlockSize] = {};
  std::memcpy(block, bytes, std::min(n, kWindowBlockSize));
  return Set(kWindowBlock, block, sizeof block);
}

bool ExtensionUnit::ReadRegisterWindow(uint16_t address, uint8_t* block32) {
  return Set16(WindowAddressControl(), address) && Get(kWindowBlock, block32, kWindowBlockSize);
}
