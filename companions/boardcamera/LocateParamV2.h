#pragma once

#include <array>
#include <string>

#include "companions/boardcamera/BoardEyeParam.h"

// The second generation's board mapping (undistorted camera pixels onto the 1600 x 920 board picture),
// 3x3 in row order; a missing key reads as 0.
class LocateParamV2 : public BoardEyeParam<LocateParamV2> {
 public:
  static constexpr std::size_t kCount = 9;

  static LocateParamV2 FromJsonText(const std::string& text);
  std::string ToJsonText() const override;

  std::array<double, kCount> values{};
};
