#include "companions/boardcamera/CalibrateParamV1.h"

namespace {

constexpr const char* kCalibrateParamV1Keys[CalibrateParamV1::kCount] = {"K1", "K2", "K3", "K4", "K5", "K6", "K7",
                                                                         "K8", "K9", "D1", "D2", "D3", "D4"};

}  // namespace

CalibrateParamV1 CalibrateParamV1::FromJsonText(const std::string& text) {
  CalibrateParamV1 param;
  BoardEyeJson::Read(text, kCalibrateParamV1Keys, param.values.data(), kCount, true);
  return param;
}

std::string CalibrateParamV1::ToJsonText() const {
  return BoardEyeJson::Write(kCalibrateParamV1Keys, values.data(), kCount);
}
