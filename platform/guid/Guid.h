#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

// A globally unique identifier laid out as Windows lays it out.
struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  std::array<uint8_t, 8> data4{};

  // A name-based (version 5) identifier: the same name always gives the same identifier.
  static Guid FromName(const std::string& name);
};

}  // namespace platform
