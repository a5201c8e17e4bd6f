#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Bytes as the simulated camera's scenario and control texts write them: two hexadecimal digits
// each, no separators.
class SimHex {
 public:
  static std::string Text(const uint8_t* bytes, std::size_t length);
  // The bytes of `text`; a pair that is not hexadecimal ends it.
  static std::vector<uint8_t> Bytes(const std::string& text);
};
