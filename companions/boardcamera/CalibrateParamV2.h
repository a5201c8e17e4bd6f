#pragma once

#include <array>
#include <string>

#include "companions/boardcamera/BoardEyeParam.h"

// The second generation's calibration: fx, fy, cx, cy and the radial distortion k1, k2. Every key must
// be there, else all values are 0.
class CalibrateParamV2 : public BoardEyeParam<CalibrateParamV2> {
 public:
  static constexpr std::size_t kCount = 6;

  static CalibrateParamV2 FromJsonText(const std::string& text);
  std::string ToJsonText() const override;

  std::array<double, kCount> values{};
};
