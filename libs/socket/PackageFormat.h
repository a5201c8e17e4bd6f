#pragma once

#include <cstdint>

namespace SocketNamespace {

// Byte layout of a package: start byte, eight head bytes, body (command then payload), end byte.
constexpr uint8_t kPackageStartByte = 0xAD;
constexpr uint8_t kPackageEndByte = 0xDA;
constexpr int32_t kStartByteSize = 1;
constexpr int32_t kHeadSize = 8;
constexpr int32_t kStartByteAndHeadSize = kStartByteSize + kHeadSize;
constexpr int32_t kEndByteSize = 1;
// A whole package, head and end byte included, never exceeds this; a body must stay below it.
constexpr int64_t kMaxPackageSize = 0x4000000;
constexpr int32_t kMaxCommandLength = 255;

}  // namespace SocketNamespace
