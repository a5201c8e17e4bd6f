#include "libs/camera/sim/SimFlash.h"

#include <algorithm>

namespace {

constexpr uint8_t kRead = 0x03;
constexpr uint8_t kFastRead = 0x0B;
constexpr uint8_t kReadStatus = 0x05;
constexpr uint8_t kWriteEnable = 0x06;
constexpr uint8_t kWriteDisable = 0x04;
constexpr uint8_t kSectorErase = 0x20;
constexpr uint8_t kBlockErase = 0xD8;
constexpr uint8_t kChipErase = 0xC7;
constexpr uint8_t kPageProgram = 0x02;
constexpr uint8_t kAutoProgram = 0xAD;
constexpr uint8_t kWriteStatus = 0x01;
constexpr uint8_t kReadId = 0x9F;

constexpr unsigned kRegMaster = 0;
constexpr unsigned kRegBusy = 1;
constexpr unsigned kRegDataOut = 2;
constexpr unsigned kRegReadCycle = 3;
constexpr unsigned kRegDataIn = 4;
constexpr unsigned kRegChipSelect = 5;

// One page program and its instruction, with room to spare; more is dropped.
constexpr std::size_t kMaxShifted = 1024;
constexpr std::size_t kFlashSector = 4 * 1024;
constexpr std::size_t kFlashBlock = 64 * 1024;
constexpr std::size_t kFlashPage = 256;

}  // namespace

SimFlash::SimFlash(const Config& config) : config_(config), memory_(std::max<std::size_t>(config.size, 1), 0xFF) {
  if (config_.id.empty()) config_.id.push_back(0);
}

uint32_t SimFlash::Address() const {
  if (shifted_.size() < 4) return 0;
  return static_cast<uint32_t>(shifted_[1] << 16 | shifted_[2] << 8 | shifted_[3]) % memory_.size();
}

void SimFlash::Program(uint32_t address, uint8_t byte) { memory_[address % memory_.size()] &= byte; }

void SimFlash::Erase(uint32_t address, std::size_t span) {
  const std::size_t first = address / span * span;
  std::fill(memory_.begin() + std::min(first, memory_.size()), memory_.begin() + std::min(first + span, memory_.size()),
            0xFF);
}

void SimFlash::Execute() {
  if (shifted_.empty()) return;
  const uint8_t instruction = shifted_[0];
  bool changed = false;
  if (instruction == kWriteEnable) {
    writeEnabled_ = true;
  } else if (instruction == kWriteDisable) {
    writeEnabled_ = false;
  } else if (instruction == kWriteStatus && shifted_.size() >= 2 && writeEnabled_) {
    status_ = shifted_[1] & 0x9C;
    changed = true;
  } else if (writeEnabled_ && shifted_.size() >= 4 && instruction == kSectorErase) {
    Erase(Address(), kFlashSector);
    changed = true;
  } else if (writeEnabled_ && shifted_.size() >= 4 && instruction == kBlockErase) {
    Erase(Address(), kFlashBlock);
    changed = true;
  } else if (writeEnabled_ && instruction == kChipErase) {
    std::fill(memory_.begin(), memory_.end(), 0xFF);
    changed = true;
  } else if (writeEnabled_ && shifted_.size() >= 5 && instruction == kPageProgram) {
    const uint32_t address = Address();
    const uint32_t page = static_cast<uint32_t>(address / kFlashPage * kFlashPage);
    for (std::size_t i = 4; i < shifted_.size(); ++i) {
      Program(static_cast<uint32_t>(page + (address - page + i - 4) % kFlashPage), shifted_[i]);
    }
    changed = true;
  } else if (writeEnabled_ && instruction == kAutoProgram && shifted_.size() == 5) {
    Program(Address(), shifted_[4]);
    nextAutoAddress_ = Address() + 1;
    busyLeft_ = config_.busyPolls;
    return;
  } else if (writeEnabled_ && instruction == kAutoProgram && shifted_.size() == 2) {
    Program(nextAutoAddress_++, shifted_[1]);
    busyLeft_ = config_.busyPolls;
    return;
  }
  if (changed) {
    writeEnabled_ = false;
    busyLeft_ = config_.busyPolls;
  }
}

uint8_t SimFlash::Next() {
  if (shifted_.empty()) return 0xFF;
  const std::size_t index = clocked_++;
  switch (shifted_[0]) {
    case kRead:
      return shifted_.size() >= 4 ? memory_[(Address() + index) % memory_.size()] : 0xFF;
    case kFastRead:
      return shifted_.size() >= 5 ? memory_[(Address() + index) % memory_.size()] : 0xFF;
    case kReadStatus: {
      uint8_t status = status_ | (writeEnabled_ ? 0x02 : 0x00);
      if (busyLeft_ > 0) {
        --busyLeft_;
        status |= 0x01;
      }
      return status;
    }
    case kReadId:
      return config_.id[index % config_.id.size()];
    default:
      return 0xFF;
  }
}

void SimFlash::WriteRegister(unsigned offset, uint8_t value) {
  if (offset == kRegMaster) {
    master_ = value;
  } else if (offset == kRegChipSelect && value == 0) {
    selected_ = true;
    shifted_.clear();
    clocked_ = 0;
  } else if (offset == kRegChipSelect) {
    if (selected_) Execute();
    selected_ = false;
  } else if (offset == kRegDataOut && selected_ && shifted_.size() < kMaxShifted) {
    shifted_.push_back(value);
  }
}

uint8_t SimFlash::ReadRegister(unsigned offset) {
  switch (offset) {
    case kRegMaster:
      return master_;
    case kRegBusy:
      return config_.stuckBusy ? 1 : 0;
    case kRegReadCycle: {
      // The master hands over the byte clocked in before and clocks in the next one.
      const uint8_t previous = dataIn_;
      dataIn_ = selected_ ? Next() : 0xFF;
      return previous;
    }
    case kRegDataIn:
      return dataIn_;
    default:
      return 0;
  }
}
