#include "companions/boardcamera/CalibrateParamV2.h"

namespace {

constexpr const char* kCalibrateParamV2Keys[CalibrateParamV2::kCount] = {"K1_V2", "K2_V2", "K3_V2",
                                                                         "K4_V2", "D1_V2", "D2_V2"};

}  // namespace

CalibrateParamV2 CalibrateParamV2::FromJsonText(const std::string& text) {
  CalibrateParamV2 param;
  BoardEyeJson::Read(text, kCalibrateParamV2Keys, param.values.data(), kCount, true);
  return param;
}

std::string CalibrateParamV2::ToJsonText() const {
  return BoardEyeJson::Write(kCalibrateParamV2Keys, values.data(), kCount);
}
