#include "core/net/LocalFrame.h"

#include <cstring>

namespace LocalFrame {

namespace {

void WriteUint32(std::uint32_t value, char* out) {
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

}  // namespace

std::vector<char> Encode(int id, const char* payload, std::size_t payloadSize) {
  if (payloadSize > UINT32_MAX - kIdSize) {
    return {};
  }
  std::vector<char> frame(kHeadSize + kIdSize + payloadSize);
  WriteUint32(static_cast<std::uint32_t>(payloadSize + kIdSize), frame.data());
  WriteUint32(static_cast<std::uint32_t>(id), frame.data() + kHeadSize);
  if (payloadSize > 0) {
    std::memcpy(frame.data() + kHeadSize + kIdSize, payload, payloadSize);
  }
  return frame;
}

std::uint32_t ReadUint32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

}  // namespace LocalFrame
