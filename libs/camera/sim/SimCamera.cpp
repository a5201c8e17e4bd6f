#include "libs/camera/sim/SimCamera.h"

#include "libs/camera/devices/ChipIdentity.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t kFamilyRegister = 0x20FF;
constexpr uint16_t kSpiPower = 0x2C2F;
constexpr uint16_t kSpiReady = 0x2C30;
constexpr unsigned kSpiRegisters = 7;
constexpr std::size_t kWindowSize = 0x10000;
// The camera keeps the first 8 bytes of a window block: the library sends no more in one.
constexpr std::size_t kBlockBytesKept = 8;
constexpr std::size_t kWindowBlock = 32;

uint16_t Word(const uint8_t* data, std::size_t length) {
  return static_cast<uint16_t>(data[0] | (length > 1 ? data[1] << 8 : 0));
}

bool PutWord(uint16_t value, uint8_t* data, std::size_t length) {
  std::memset(data, 0, length);
  if (length > 0) data[0] = static_cast<uint8_t>(value & 0xFF);
  if (length > 1) data[1] = static_cast<uint8_t>(value >> 8);
  return true;
}

}  // namespace

SimCamera::SimCamera(Config config)
    : config_(std::move(config)), packets_(config_.packets), flash_(config_.flash), window_(kWindowSize, 0xFF) {}

bool SimCamera::IsUnit(const CameraBackend::UnitGuid& guid, uint32_t node) const {
  return *present_ && guid == ChipIdentity::kVendorUnit && node == config_.unitNode;
}

uint16_t SimCamera::SpiBase() const { return config_.chipCode == "DH" ? 0x2C20 : 0x2020; }

uint16_t SimCamera::ReadRegister(uint16_t address) {
  if (address == kFamilyRegister) return config_.familyRegister;
  if (address >= SpiBase() && address < SpiBase() + kSpiRegisters) return flash_.ReadRegister(address - SpiBase());
  if (address == kSpiReady) return config_.spiReadyStuck ? 0 : ReadRegister(kSpiPower);
  const auto it = config_.registers.find(address);
  return it == config_.registers.end() ? 0 : it->second;
}

void SimCamera::WriteRegister(uint16_t address, uint16_t value) {
  if (address >= SpiBase() && address < SpiBase() + kSpiRegisters) {
    flash_.WriteRegister(address - SpiBase(), static_cast<uint8_t>(value));
  } else {
    config_.registers[address] = value;
  }
}

bool SimCamera::Get(const CameraBackend::UnitGuid& guid, uint32_t node, uint32_t control, uint8_t* data,
                    std::size_t length) {
  if (!IsUnit(guid, node) || length == 0) return false;
  if (control == PacketControl()) {
    const SimPacketResponder::Packet answer = packets_.Answer();
    std::memset(data, 0, length);
    std::memcpy(data, answer.data(), std::min(length, answer.size()));
    return true;
  }
  switch (control) {
    case 3:
      return PutWord(ReadRegister(registerAddress_), data, length);
    case 8:
      return PutWord(table_[tableIndex_ % table_.size()], data, length);
    case 11:
      return config_.probeControl == 11 && PutWord(0, data, length);
    case 15:
      return PutWord(0, data, length);
    case 17:
      return config_.probeControl == 17 && PutWord(config_.version, data, length);
    case 26:
    case 28:
      std::memset(data, 0, length);
      std::memcpy(data, config_.chipCode.data(), std::min(length, config_.chipCode.size()));
      return true;
    case 27:
      std::memset(data, 0, length);
      for (std::size_t i = 0; i < std::min(length, kWindowBlock); ++i) {
        data[i] = window_[static_cast<uint16_t>(windowAddress_ + i)];
      }
      return true;
    default:
      return false;
  }
}

bool SimCamera::Set(const CameraBackend::UnitGuid& guid, uint32_t node, uint32_t control, const uint8_t* data,
                    std::size_t length) {
  if (!IsUnit(guid, node) || length == 0) return false;
  if (control == PacketControl()) {
    packets_.Command(data, length);
    return true;
  }
  switch (control) {
    case 2:
      registerAddress_ = Word(data, length);
      return true;
    case 3:
      WriteRegister(registerAddress_, Word(data, length));
      return true;
    case 7:
      tableIndex_ = Word(data, length);
      return true;
    case 8:
      table_[tableIndex_ % table_.size()] = Word(data, length);
      return true;
    case 9:
    case 16:
      return true;
    case 18:
      windowAddress_ = Word(data, length);
      return true;
    case 19:
      window_[windowAddress_] = data[0];
      return true;
    case 27:
      for (std::size_t i = 0; i < std::min(length, kBlockBytesKept); ++i) {
        window_[static_cast<uint16_t>(windowAddress_ + i)] = data[i];
      }
      return true;
    default:
      return false;
  }
}

SimCamera::Property* SimCamera::FindProperty(CameraBackend::PropertyPage page, int32_t property) {
  const auto it = config_.properties.find({page, property});
  return it == config_.properties.end() ? nullptr : &it->second;
}

std::vector<uint8_t> SimCamera::Area(const std::string& area, uint32_t address, uint32_t length) const {
  const std::vector<uint8_t>& bytes =
      area == "eeprom" ? packets_.Eeprom() : area == "flash" ? flash_.Memory() : window_;
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < length && address + i < bytes.size(); ++i) out.push_back(bytes[address + i]);
  return out;
}
