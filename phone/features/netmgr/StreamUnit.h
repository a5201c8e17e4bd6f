#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The frames of TCP 7994 and of the recording connection: a four-byte big-endian length, then
// that many bytes of one H.264 or audio unit.
namespace StreamUnit {

// A longer unit is a corrupt or hostile stream, refused before anything is allocated.
constexpr uint32_t kMaxLength = 16u * 1024u * 1024u;
// What a unit's buffer starts with; it doubles as the bytes come.
constexpr std::size_t kFirstPiece = 64u * 1024u;

enum class ReadResult { kUnit, kClosed, kTooLong, kNoMemory };

// Reads one frame from a blocking socket into `unit` (resized to the unit's length as its bytes come).
ReadResult Read(int socket, std::vector<uint8_t>& unit, uint32_t& length);

// A unit whose fifth byte is 0x65: an H.264 IDR slice after a four-byte start code.
bool IsKeyFrame(const std::vector<uint8_t>& unit);

}  // namespace StreamUnit
