#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The two wire forms of a command packet that the PC sends.

// Most payload bytes a TCP frame can carry: the 16-bit length counts itself and the type byte.
constexpr std::size_t kMaxTcpPayload = 65532;

// Two-byte big-endian length (payload + 3), the type byte, the payload. False, with `frame` left
// empty, when the payload does not fit the length field.
bool BuildTcpFrame(uint8_t type, const uint8_t* payload, std::size_t count, std::vector<uint8_t>& frame);

// The type byte, then the payload.
std::vector<uint8_t> BuildUdpDatagram(uint8_t type, const uint8_t* payload, std::size_t count);
