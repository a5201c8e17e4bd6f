#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The frame of the local companion links, every integer little-endian:
//   length (uint32: 4 + payload size) | id (int32) | payload
namespace LocalFrame {

constexpr std::size_t kHeadSize = 4;
constexpr std::size_t kIdSize = 4;
// A larger length field is a corrupt stream, refused before anything is allocated.
constexpr std::uint32_t kMaxLength = 64u * 1024u * 1024u;

// The whole frame; empty when the payload is too long for the length field.
std::vector<char> Encode(int id, const char* payload, std::size_t payloadSize);

std::uint32_t ReadUint32(const unsigned char* bytes);

}  // namespace LocalFrame
