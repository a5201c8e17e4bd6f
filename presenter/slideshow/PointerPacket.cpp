#include "presenter/slideshow/PointerPacket.h"

#include <cstring>

namespace {

constexpr int kLaserLength = 7;
constexpr int kSpotlightLength = 5;

int Unsigned16(const uint8_t* bytes) { return (bytes[0] << 8) | bytes[1]; }

int Signed16(const uint8_t* bytes) { return static_cast<int16_t>(static_cast<uint16_t>(Unsigned16(bytes))); }

float Float32(const uint8_t* bytes) {
  const uint32_t bits = (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
                        (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

PointerPacket PointerPacket::Decode(const uint8_t* bytes, int length) {
  PointerPacket packet;
  if (bytes == nullptr || length < 1) {
    return packet;
  }
  packet.type = bytes[0];
  switch (packet.type) {
    case 193:
    case 194:
    case 195:
      if (length >= kLaserLength) {
        packet.action = packet.type == 193 ? kLaserShow : packet.type == 194 ? kLaserMove : kLaserHide;
        packet.x = Unsigned16(bytes + 1);
        packet.y = Unsigned16(bytes + 3);
      }
      break;
    case 200:
      if (length >= kSpotlightLength) {
        packet.action = kSpotlightMove;
        packet.x = Signed16(bytes + 1);
        packet.y = Signed16(bytes + 3);
      }
      break;
    case 201:
      if (length >= kSpotlightLength) {
        packet.action = kSpotlightScale;
        packet.scale = Float32(bytes + 1);
      }
      break;
    default:
      break;
  }
  return packet;
}

int PointerPacket::ToPixel(int coordinate, int extent) {
  return static_cast<int>(static_cast<int64_t>(coordinate) * extent / 65535);
}
