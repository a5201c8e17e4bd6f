#pragma once

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace airplaylib {

// One frame of the AirPlay sender's control connection, both ways: a 32-bit big-endian length and
// a JSON header, then a 32-bit big-endian length and a payload (may be empty). Lengths are checked
// against the caps before anything is allocated.
struct SenderFrame {
  static constexpr uint32_t kMaxHeader = 64 * 1024;
  static constexpr uint32_t kMaxPayload = 16 * 1024 * 1024;

  std::string header;
  std::vector<uint8_t> payload;

  enum class ReadResult { kFrame, kClosed, kBad };
  // Blocks until a whole frame is read from `fd`. kClosed: the peer ended the connection between
  // frames; kBad: a length over its cap, a frame cut short or a read error (`error` says which).
  static ReadResult Read(int fd, SenderFrame& frame, std::string& error);
  // The header as JSON, through the program's bounded reader: false, with `value` null, for text that
  // is not JSON or nests too deep. Never throws.
  bool ParseHeader(Json::Value& value) const;
  // False when the frame could not be written whole.
  static bool Write(int fd, const std::string& header, const uint8_t* payload, size_t size);
};

}  // namespace airplaylib
