#include "companions/boardcamera/LocateParamV2.h"

namespace {

constexpr const char* kLocateParamV2Keys[LocateParamV2::kCount] = {"H1_V2", "H2_V2", "H3_V2", "H4_V2", "H5_V2",
                                                                   "H6_V2", "H7_V2", "H8_V2", "H9_V2"};

}  // namespace

LocateParamV2 LocateParamV2::FromJsonText(const std::string& text) {
  LocateParamV2 param;
  BoardEyeJson::Read(text, kLocateParamV2Keys, param.values.data(), kCount, false);
  return param;
}

std::string LocateParamV2::ToJsonText() const { return BoardEyeJson::Write(kLocateParamV2Keys, values.data(), kCount); }
