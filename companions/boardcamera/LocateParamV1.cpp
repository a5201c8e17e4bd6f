#include "companions/boardcamera/LocateParamV1.h"

namespace {

constexpr const char* kLocateParamV1Keys[LocateParamV1::kCount] = {"P1", "P2", "P3", "P4", "P5",
                                                                   "P6", "P7", "P8", "P9"};

}  // namespace

LocateParamV1 LocateParamV1::FromJsonText(const std::string& text) {
  LocateParamV1 param;
  BoardEyeJson::Read(text, kLocateParamV1Keys, param.values.data(), kCount, false);
  return param;
}

std::string LocateParamV1::ToJsonText() const { return BoardEyeJson::Write(kLocateParamV1Keys, values.data(), kCount); }
