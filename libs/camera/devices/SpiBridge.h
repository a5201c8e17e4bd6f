#pragma once

#include <cstdint>

#include "libs/camera/RQTCam.h"
#include "libs/camera/devices/ExtensionUnit.h"

// The bridge chip's SPI master, driven one flash instruction at a time through its registers.
// Each instruction's result is the success of its first register transfer: callers check the
// flash afterwards.
class SpiBridge {
 public:
  explicit SpiBridge(ExtensionUnit& unit);

  bool Enable();
  bool Disable();
  bool WaitIdle();

  // Begin, the instruction, end.
  bool Simple(uint8_t instruction);
  bool WriteStatus(const SpiOpRecord& op);
  bool ReadStatusUntilReady(const SpiOpRecord& op);
  // Begin, the instruction and the 3 address bytes, then `count` data bytes (0, 1 or all), end.
  bool AddressedWrite(uint8_t instruction, const SpiOpRecord& op, uint32_t count);
  bool AutoIncrementProgram(const SpiOpRecord& op);
  bool ReadBytes(const SpiOpRecord& op, bool fast);
  bool ReadBurst(const SpiOpRecord& op);
  bool ReadId(const SpiOpRecord& op);

 private:
  bool Write(uint16_t reg, uint8_t value);
  bool Read(uint16_t reg, uint8_t& value);
  bool Begin();
  bool End();
  // Writes the byte to the data-out register and waits for idle.
  bool Send(uint8_t byte);
  bool SendAddress(const SpiOpRecord& op);
  // A read cycle: clocks in a byte and returns it.
  uint8_t ReadCycle();

  ExtensionUnit& unit_;
  uint16_t base_;
  bool variant4_;
};
