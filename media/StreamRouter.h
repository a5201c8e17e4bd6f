#pragma once

#include <cstdint>
#include <vector>

// Which decoder takes a unit of the phone's stream: units that begin with the H.264 start code
// 00 00 00 01 are video, other units are audio (ADTS AAC), and empty units are dropped (an empty
// packet would tell a decoder that the stream has ended).
class StreamRouter {
 public:
  enum class Route { kVideo, kAudio, kDrop };
  static Route Of(const std::vector<uint8_t>& unit);
};
