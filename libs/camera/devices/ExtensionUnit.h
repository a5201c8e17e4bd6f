#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "libs/camera/CameraBackend.h"
#include "libs/camera/devices/XuContext.h"

// Transfers on one camera's vendor extension unit: single controls, bridge registers and the
// register window. Works on its own copy of the device's context; never sets the last error.
class ExtensionUnit {
 public:
  static constexpr uint32_t kRegisterAddress = 2;
  static constexpr uint32_t kRegisterValue = 3;
  static constexpr uint32_t kWindowBlock = 27;
  static constexpr std::size_t kWindowBlockSize = 32;

  ExtensionUnit(CameraBackend& backend, std::string device, const XuContext& context);

  bool Get(uint32_t control, uint8_t* data, std::size_t length,
           CameraBackend::XuRequest request = CameraBackend::XuRequest::Current);
  bool Set(uint32_t control, const uint8_t* data, std::size_t length);
  bool Get16(uint32_t control, uint16_t& value);
  bool Set16(uint32_t control, uint16_t value);

  bool ReadBridgeRegister(uint16_t address, uint16_t& value);
  bool WriteBridgeRegister(uint16_t address, uint16_t value);

  // n = 1: the single-byte control; otherwise up to 32 bytes in one block transfer.
  bool WriteRegisterWindow(uint16_t address, const uint8_t* bytes, std::size_t n);
  bool ReadRegisterWindow(uint16_t address, uint8_t* block32);

  const XuContext& Context() const { return context_; }
  XuContext& Context() { return context_; }
  CameraBackend& Backend() { return backend_; }
  const std::string& Device() const { return device_; }

 private:
  uint32_t WindowAddressControl() const;

  CameraBackend& backend_;
  std::string device_;
  XuContext context_;
};
