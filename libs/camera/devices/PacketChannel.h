#pragma once

#include <array>
#include <cstdint>

#include "libs/camera/devices/ExtensionUnit.h"

// The camera's 40-byte command channel: a command is sealed with its checksum and set on the
// packet control, then the answer is read back, up to five tries 300 ms apart.
class PacketChannel {
 public:
  static constexpr std::size_t kPacketSize = 40;
  static constexpr std::size_t kAnswerSize = 36;
  using Packet = std::array<uint8_t, kPacketSize>;

  explicit PacketChannel(ExtensionUnit& unit) : unit_(unit) {}

  // Sends `packet` (bytes 0-35) and leaves the answer in it. True when the camera answered with
  // status 0; otherwise the last error holds the reason (not for a failed send).
  bool Exchange(Packet& packet);

  // A command with its first bytes given and the rest zero.
  static Packet Command(uint8_t b0, uint8_t code, uint8_t sub = 0, uint8_t argument = 0);

  // Bytes 38-39: the big-endian sum of bytes 0-37.
  static void Seal(Packet& packet);
  static bool CheckSum(const Packet& packet);
  static uint16_t Status(const Packet& packet);
  // The packet control of a chip variant (or family).
  static uint32_t Control(uint32_t variant);

 private:
  ExtensionUnit& unit_;
};
