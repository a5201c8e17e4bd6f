#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

// The simulated camera's command-packet channel: answers EEPROM block reads and writes, the
// EEPROM checksum and size, the crop windows and the vendor packets, and plays scripted faults.
class SimPacketResponder {
 public:
  using Packet = std::array<uint8_t, 40>;

  // One scripted answer, played before normal ones.
  struct Scripted {
    enum class Kind { NotReady, BadChecksum, Status } kind;
    // NotReady and BadChecksum: that many reads in a row; Status: the status word of the next command.
    uint32_t value;
  };

  struct Config {
    std::vector<uint8_t> eeprom;  // up to 512 bytes, the rest 0xFF
    uint32_t reportedSize = 512;
    bool sizeFails = false;
    std::vector<uint8_t> stillCrop;  // 10 bytes
    std::vector<uint8_t> crop;       // 14 bytes
    // Answer bytes by the command's first two bytes (big-endian: 0x0286 for 02 86).
    std::map<uint16_t, std::vector<uint8_t>> vendor;
    std::deque<Scripted> script;
  };

  explicit SimPacketResponder(Config config);

  void Command(const uint8_t* packet, std::size_t length);
  Packet Answer();
  const std::vector<uint8_t>& Eeprom() const { return eeprom_; }

 private:
  Packet Respond(const Packet& command);

  Config config_;
  std::vector<uint8_t> eeprom_;
  Packet answer_{};
  bool answering_ = false;
};
