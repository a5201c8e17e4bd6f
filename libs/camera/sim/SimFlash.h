#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The serial flash behind the simulated bridge's SPI master, seen through the master's registers
// (offsets from the register block's base). Knows the common instruction codes: read 03, fast
// read 0B, read status 05, write enable 06, write disable 04, sector erase 20, block erase D8,
// chip erase C7, page program 02, auto-address-increment program AD, write status 01, read ID 9F.
class SimFlash {
 public:
  struct Config {
    std::vector<uint8_t> id{0xBF, 0x25, 0x41};
    std::size_t size = 64 * 1024;
    // Status reads that still show busy after an erase or a program.
    int busyPolls = 2;
    // The master's busy register never clears.
    bool stuckBusy = false;
  };

  explicit SimFlash(const Config& config);

  void WriteRegister(unsigned offset, uint8_t value);
  uint8_t ReadRegister(unsigned offset);
  const std::vector<uint8_t>& Memory() const { return memory_; }

 private:
  void Execute();
  // The byte the next read cycle clocks in.
  uint8_t Next();
  uint32_t Address() const;
  void Program(uint32_t address, uint8_t byte);
  void Erase(uint32_t address, std::size_t span);

  Config config_;
  std::vector<uint8_t> memory_;
  std::vector<uint8_t> shifted_;
  bool selected_ = false;
  bool writeEnabled_ = false;
  uint8_t status_ = 0;
  int busyLeft_ = 0;
  uint8_t dataIn_ = 0;
  std::size_t clocked_ = 0;
  uint32_t nextAutoAddress_ = 0;
  uint8_t master_ = 0;
};
