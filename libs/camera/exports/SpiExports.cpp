#include <functional>
#include <mutex>

#include "libs/camera/CameraLock.h"
#include "libs/camera/LastError.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/devices/ActiveBackend.h"
#include "libs/camera/devices/DeviceTable.h"
#include "libs/camera/devices/SpiBridge.h"

namespace {

constexpr uint32_t kTableIndex = 7;
constexpr uint32_t kTableValue = 8;
constexpr uint32_t kTableExtra = 16;
constexpr uint32_t kDumpControl = 15;

enum class Needs { Device, Record, Address, AddressAndData, Data };

bool HasWhatItNeeds(const SpiOpRecord* op, Needs needs) {
  switch (needs) {
    case Needs::Device:
      return true;
    case Needs::Record:
      return op != nullptr;
    case Needs::Address:
      return op != nullptr && op->address != nullptr;
    case Needs::AddressAndData:
      return op != nullptr && op->address != nullptr && (op->data != nullptr || op->length == 0);
    case Needs::Data:
      return op != nullptr && op->data != nullptr;
  }
  return false;
}

// Runs one instruction on the open device under the library lock.
int RunSpi(const DeviceRecord* device, const SpiOpRecord* op, Needs needs,
           const std::function<bool(SpiBridge&)>& instruction) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  const DeviceTable::Slot* slot = DeviceTable::Instance().Find(device);
  if (slot == nullptr || !HasWhatItNeeds(op, needs)) return LastError::Fail(RQTCAM_ERR_BAD_ARGUMENT);
  ExtensionUnit unit(ActiveBackend::Get(), slot->device, slot->context);
  SpiBridge bridge(unit);
  return instruction(bridge) ? 1 : 0;
}

// The number of instruction codes the camera's command table holds.
uint32_t TableEntries(uint32_t variant) { return variant == 4 || variant == 5 ? 13 : 12; }

// Code i (from 1) of the table, in the record's order of instruction codes.
uint8_t& TableCode(SpiOpRecord& op, uint32_t i) { return (&op.readCode)[i - 1]; }

}  // namespace

int RQTCamSPIOp_Enable(const DeviceRecord* device) {
  return RunSpi(device, nullptr, Needs::Device, [](SpiBridge& b) { return b.Enable(); });
}

int RQTCamSPIOp_Disable(const DeviceRecord* device) {
  return RunSpi(device, nullptr, Needs::Device, [](SpiBridge& b) { return b.Disable(); });
}

int RQTCamSPIOp_WaitIDLE(const DeviceRecord* device) {
  return RunSpi(device, nullptr, Needs::Device, [](SpiBridge& b) { return b.WaitIdle(); });
}

int RQTCamSPIOp_WREN(const DeviceRecord* device, const SpiOpRecord* op) {
  return RunSpi(device, op, Needs::Record, [op](SpiBridge& b) { return b.Simple(op->writeEnableCode); });
}

int RQTCamSPIOp_WRDI(const DeviceRecord* device, const SpiOpRecord* op) {
  return RunSpi(device, op, Needs::Record, [op](SpiBridge& b) { return b.Simple(op->writeDisableCode); });
}

int RQTCamSPIOp_EWSR(const DeviceRecord* device, const SpiOpRecord* op) {
  return RunSpi(device, op, Needs::Record, [op](SpiBridge& b) { return b.Simple(op->enableWriteStatusCode); });
}

int RQTCamSPIOp_ChipErase(const DeviceRecord* device, const SpiOpRecord* op) {
  return RunSpi(device, op, Needs::Record, [op](SpiBridge& b) { return b.Simple(op->chipEraseCode); });
}

int RQTCamSPIOp_WRSR(const DeviceRecord* device, const SpiOpRecord* op) {
  return RunSpi(device, op, Needs::Record, [op](SpiBridge& b) { return b.WriteStatus(*op); });
}

int RQTCamSPIOp_RDSR(const DeviceRecord* device, const SpiOpRecord* op) {
  return RunSpi(device, op, Needs::Record, [op](SpiBridge& b) { return b.ReadStatusUntilReady(*op); });
}

int RQTCamSPIOp_SectorErase(const DeviceRecord* device, const SpiOpRecord* op) {
  return RunSpi(device, op, Needs::Address,
                [op](SpiBridge& b) { return b.AddressedWrite(op->sectorEraseCode, *op, 0); });
}

int RQTCamSPIOp_BlockErase(const DeviceRecord* device, const SpiOpRecord* op) {
  return RunSpi(device, op, Needs::Address,
                [op](SpiBridge& b) { return b.AddressedWrite(op->blockEraseCode, *op, 0); });
}

int RQTCamSPIOp_PageProgram(const DeviceRecord* device, const SpiOpRecord* op) {
  return RunSpi(device, op, Needs::AddressAndData,
                [op](SpiBridge& b) { return b.AddressedWrite(op->pageProgramCode, *op, op->length); });
}

int RQTCamSPIOp_ByteProgram(const DeviceRecord* device, const SpiOpRecord* op) {
  const bool oneByte = op != nullptr && op->data != nullptr;
  return RunSpi(device, oneByte ? op : nullptr, Needs::Address,
                [op](SpiBridge& b) { return b.AddressedWrite(op->pageProgramCode, *op, 1); });
}

int RQTCamSPIOp_AAIProgram(const DeviceRecord* device, const SpiOpRecord* op) {
  const bool someBytes = op != nullptr && op->data != nullptr && op->length > 0;
  return RunSpi(device, someBytes ? op : nullptr, Needs::Address,
                [op](SpiBridge& b) { return b.AutoIncrementProgram(*op); });
}

int RQTCamSPIOp_ReadBytes(const DeviceRecord* device, const SpiOpRecord* op) {
  return RunSpi(device, op, Needs::AddressAndData, [op](SpiBridge& b) { return b.ReadBytes(*op, false); });
}

int RQTCamSPIOp_FastReadBytes(const DeviceRecord* device, const SpiOpRecord* op) {
  return RunSpi(device, op, Needs::AddressAndData, [op](SpiBridge& b) { return b.ReadBytes(*op, true); });
}

int RQTCamSPIOp_ReadBurst(const DeviceRecord* device, const SpiOpRecord* op) {
  return RunSpi(device, op, Needs::Record, [op](SpiBridge& b) { return b.ReadBurst(*op); });
}

int RQTCamSPIOp_ReadID(const DeviceRecord* device, const SpiOpRecord* op) {
  return RunSpi(device, op, Needs::Data, [op](SpiBridge& b) { return b.ReadId(*op); });
}

int RQTCamSPIOp_SetGroupCmd(const DeviceRecord* device, const SpiOpRecord* op) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  if (device == nullptr || op == nullptr) return LastError::Fail(RQTCAM_ERR_BAD_ARGUMENT);
  const DeviceTable::Slot* slot = DeviceTable::Instance().Find(device);
  if (slot == nullptr) return LastError::Fail(RQTCAM_ERR_FLASH_TABLE);
  ExtensionUnit unit(ActiveBackend::Get(), slot->device, slot->context);
  SpiOpRecord codes = *op;
  for (uint32_t i = 1; i <= TableEntries(slot->context.variant); ++i) {
    if (!unit.Set16(kTableIndex, static_cast<uint16_t>(i)) || !unit.Set16(kTableValue, TableCode(codes, i))) {
      return LastError::Fail(RQTCAM_ERR_FLASH_TABLE);
    }
  }
  if (!unit.Set(kTableExtra, &op->extra, 1)) return LastError::Fail(RQTCAM_ERR_FLASH_TABLE);
  return 1;
}

int RQTCamSPIOp_GetGroupCmd(const DeviceRecord* device, SpiOpRecord* op) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  if (device == nullptr || op == nullptr) return LastError::Fail(RQTCAM_ERR_BAD_ARGUMENT);
  const DeviceTable::Slot* slot = DeviceTable::Instance().Find(device);
  if (slot == nullptr) return LastError::Fail(RQTCAM_ERR_FLASH_TABLE);
  ExtensionUnit unit(ActiveBackend::Get(), slot->device, slot->context);
  for (uint32_t i = 1; i <= TableEntries(slot->context.variant); ++i) {
    uint16_t value = 0;
    if (!unit.Set16(kTableIndex, static_cast<uint16_t>(i)) || !unit.Get16(kTableValue, value)) {
      return LastError::Fail(RQTCAM_ERR_FLASH_TABLE);
    }
    TableCode(*op, i) = static_cast<uint8_t>(value & 0xFF);
  }
  return 1;
}

int RQTCamSPIOp_DumpData(const DeviceRecord* device, uint32_t flag) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  const DeviceTable::Slot* slot = DeviceTable::Instance().Find(device);
  if (slot == nullptr || flag == 0) return LastError::Fail(RQTCAM_ERR_BAD_ARGUMENT);
  const uint32_t variant = slot->context.variant;
  if (variant != 4 && variant != 5) {
    ExtensionUnit unit(ActiveBackend::Get(), slot->device, slot->context);
    uint8_t answer[64] = {};
    unit.Get(kDumpControl, answer, sizeof answer, CameraBackend::XuRequest::Info);
    unit.Get(kDumpControl, answer, sizeof answer, CameraBackend::XuRequest::Default);
  }
  return 0;
}
