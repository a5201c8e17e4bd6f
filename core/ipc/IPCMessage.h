#pragma once

#include <cstdint>
#include <vector>

// One pipe message as last read or written: the frame's total length (its 8 header bytes
// included), its type, and a buffer whose start holds the content followed by a NUL.
struct IPCMessage {
  static constexpr std::uint32_t kHeaderLength = 8;
  static constexpr std::uint32_t kIntType = 0x40000000;
  static constexpr std::uint32_t kBytesType = 0x80000000;
  static constexpr std::uint32_t kInt64Type = 1;

  std::uint32_t totalLength = 0;
  std::uint32_t type = 0;
  std::vector<char> buffer;

  std::uint32_t ContentLength() const { return totalLength >= kHeaderLength ? totalLength - kHeaderLength : 0; }
};
