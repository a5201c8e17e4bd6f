#include "libs/camera/devices/SpiBridge.h"

namespace {

constexpr uint16_t kEnable = 0;
constexpr uint16_t kBusy = 1;
constexpr uint16_t kDataOut = 2;
constexpr uint16_t kReadCycle = 3;
constexpr uint16_t kDataIn = 4;
constexpr uint16_t kChipSelect = 5;
constexpr uint16_t kBurst = 6;
constexpr uint16_t kPower = 0x2C2F;
constexpr uint16_t kReady = 0x2C30;
constexpr uint8_t kMasterOn = 0x80;
constexpr int kIdlePolls = 65538;
constexpr int kReadyPolls = 514;
constexpr int kStatusRounds = 1026;

}  // namespace

SpiBridge::SpiBridge(ExtensionUnit& unit)
    : unit_(unit),
      base_(unit.Context().variant == 4 || unit.Context().variant == 5 ? 0x2C20 : 0x2020),
      variant4_(unit.Context().variant == 4 || unit.Context().variant == 5) {}

bool SpiBridge::Write(uint16_t reg, uint8_t value) { return unit_.WriteBridgeRegister(base_ + reg, value); }

bool SpiBridge::Read(uint16_t reg, uint8_t& value) {
  uint16_t word = 0;
  if (!unit_.ReadBridgeRegister(base_ + reg, word)) return false;
  value = static_cast<uint8_t>(word);
  return true;
}

bool SpiBridge::Begin() { return Write(kChipSelect, 0); }

bool SpiBridge::End() { return Write(kChipSelect, 2); }

bool SpiBridge::Send(uint8_t byte) {
  const bool sent = Write(kDataOut, byte);
  WaitIdle();
  return sent;
}

bool SpiBridge::SendAddress(const SpiOpRecord& op) {
  bool sent = true;
  for (int i = 0; i < 3; ++i) sent = Send(op.address[i]) && sent;
  return sent;
}

uint8_t SpiBridge::ReadCycle() {
  uint8_t ignored = 0;
  uint8_t byte = 0;
  Read(kReadCycle, ignored);
  WaitIdle();
  Read(kDataIn, byte);
  return byte;
}

bool SpiBridge::WaitIdle() {
  for (int i = 0; i < kIdlePolls; ++i) {
    uint8_t busy = 0;
    if (!Read(kBusy, busy)) return false;
    if (busy == 0) return true;
  }
  return false;
}

bool SpiBridge::Enable() {
  if (!variant4_) return Write(kEnable, kMasterOn);
  const bool first = unit_.WriteBridgeRegister(kPower, 1);
  bool ready = false;
  for (int i = 0; i < kReadyPolls && !ready; ++i) {
    uint16_t value = 0;
    ready = unit_.ReadBridgeRegister(kReady, value) && value != 0;
  }
  if (!ready) return false;
  uint8_t enable = 0;
  Read(kEnable, enable);
  Write(kEnable, enable | kMasterOn);
  return first;
}

bool SpiBridge::Disable() {
  if (!variant4_) return Write(kEnable, 0);
  uint8_t enable = 0;
  const bool first = Read(kEnable, enable);
  Write(kEnable, enable & ~kMasterOn);
  unit_.WriteBridgeRegister(kPower, 0);
  return first;
}

bool SpiBridge::Simple(uint8_t instruction) {
  const bool first = Begin();
  Send(instruction);
  End();
  return first;
}

bool SpiBridge::WriteStatus(const SpiOpRecord& op) {
  const bool first = Begin();
  Send(op.writeStatusCode);
  Send(op.extra);
  End();
  return first;
}

bool SpiBridge::ReadStatusUntilReady(const SpiOpRecord& op) {
  bool first = true;
  for (int round = 0; round < kStatusRounds; ++round) {
    const bool begun = Begin();
    if (round == 0) first = begun;
    Send(op.readStatusCode);
    const uint8_t status = ReadCycle();
    End();
    if ((status & 1) == 0) break;
  }
  return first;
}

bool SpiBridge::AddressedWrite(uint8_t instruction, const SpiOpRecord& op, uint32_t count) {
  const bool first = Begin();
  Send(instruction);
  SendAddress(op);
  for (uint32_t i = 0; i < count; ++i) Send(op.data[i]);
  End();
  return first;
}

bool SpiBridge::AutoIncrementProgram(const SpiOpRecord& op) {
  const bool first = AddressedWrite(op.autoIncrementProgramCode, op, 1);
  ReadStatusUntilReady(op);
  for (uint32_t i = 1; i < op.length; ++i) {
    Begin();
    Send(op.autoIncrementProgramCode);
    Send(op.data[i]);
    End();
    ReadStatusUntilReady(op);
  }
  End();
  return first;
}

bool SpiBridge::ReadBytes(const SpiOpRecord& op, bool fast) {
  const bool first = Begin();
  Send(fast ? op.fastReadCode : op.readCode);
  SendAddress(op);
  if (fast) Send(0);
  for (uint32_t i = 0; i < op.length; ++i) {
    op.data[i] = ReadCycle();
    WaitIdle();
  }
  End();
  return first;
}

bool SpiBridge::ReadBurst(const SpiOpRecord& op) {
  const bool first = Begin();
  Send(op.readCode);
  Send(0);
  Send(static_cast<uint8_t>(op.length & 0xFF));
  Send(0);
  uint8_t ignored = 0;
  Read(kBurst, ignored);
  WaitIdle();
  End();
  return first;
}

bool SpiBridge::ReadId(const SpiOpRecord& op) {
  const bool first = Begin();
  Write(kDataOut, op.readIdCode);
  if (op.extra != 0) {
    WaitIdle();
    for (int i = 0; i < 3; ++i) Send(0);
  }
  ReadCycle();
  WaitIdle();
  // Each read of the read-cycle register hands over the byte clocked in before it.
  for (int i = 0; i < 3; ++i) {
    Read(kReadCycle, op.data[i]);
    WaitIdle();
  }
  End();
  return first;
}
