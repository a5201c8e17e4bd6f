#include "phone/netmgr/StreamUnit.h"

#include <sys/socket.h>

#include <cerrno>
#include <new>

namespace StreamUnit {

bool ReceiveAll(int socket, uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::recv(socket, bytes, count, 0);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

ReadResult Read(int socket, std::vector<uint8_t>& unit, uint32_t& length) {
  uint8_t head[4];
  if (!ReceiveAll(socket, head, sizeof head)) {
    return ReadResult::kClosed;
  }
  length = (uint32_t{head[0]} << 24) | (uint32_t{head[1]} << 16) | (uint32_t{head[2]} << 8) | head[3];
  if (length > kMaxLength) {
    return ReadResult::kTooLong;
  }
  try {
    unit.resize(length);
  } catch (const std::bad_alloc&) {
    return ReadResult::kNoMemory;
  }
  return ReceiveAll(socket, unit.data(), length) ? ReadResult::kUnit : ReadResult::kClosed;
}

bool IsKeyFrame(const std::vector<uint8_t>& unit) { return unit.size() > 4 && unit[4] == 0x65; }

}  // namespace StreamUnit
