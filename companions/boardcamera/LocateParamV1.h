#pragma once

#include <array>
#include <string>

#include "companions/boardcamera/BoardEyeParam.h"

// The first generation's board mapping, 3x3 in row order; a missing key reads as 0. The libraries also
// get a tenth value, which is never stored and always 1.
class LocateParamV1 : public BoardEyeParam<LocateParamV1> {
 public:
  static constexpr std::size_t kCount = 9;

  static LocateParamV1 FromJsonText(const std::string& text);
  std::string ToJsonText() const override;

  std::array<double, kCount> values{};
  static constexpr double kScale = 1.0;
};
