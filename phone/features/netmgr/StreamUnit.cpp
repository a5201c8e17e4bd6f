#include "phone/features/netmgr/StreamUnit.h"

#include <algorithm>
#include <new>

#include "core/net/SocketAll.h"

namespace StreamUnit {

ReadResult Read(int socket, std::vector<uint8_t>& unit, uint32_t& length) {
  uint8_t head[4];
  if (!ReceiveAll(socket, head, sizeof head)) {
    return ReadResult::kClosed;
  }
  length = (uint32_t{head[0]} << 24) | (uint32_t{head[1]} << 16) | (uint32_t{head[2]} << 8) | head[3];
  if (length > kMaxLength) {
    return ReadResult::kTooLong;
  }
  // The unit grows with what arrives, doubling at most: a length alone holds little memory.
  unit.clear();
  while (unit.size() < length) {
    const std::size_t have = unit.size();
    try {
      unit.resize(have + std::min<std::size_t>(length - have, std::max(have, kFirstPiece)));
    } catch (const std::bad_alloc&) {
      return ReadResult::kNoMemory;
    }
    if (!ReceiveAll(socket, unit.data() + have, unit.size() - have)) {
      return ReadResult::kClosed;
    }
  }
  return ReadResult::kUnit;
}

bool IsKeyFrame(const std::vector<uint8_t>& unit) { return unit.size() > 4 && unit[4] == 0x65; }

}  // namespace StreamUnit
