#pragma once

#include <array>
#include <string>

#include "companions/boardcamera/BoardEyeParam.h"

// The first generation's calibration: a 3x3 camera matrix K1-K9 in row order and the distortion D1-D4
// (k1, k2, p1, p2). Every key must be there, else all values are 0.
class CalibrateParamV1 : public BoardEyeParam<CalibrateParamV1> {
 public:
  static constexpr std::size_t kCount = 13;

  static CalibrateParamV1 FromJsonText(const std::string& text);
  std::string ToJsonText() const override;

  std::array<double, kCount> values{};
};
