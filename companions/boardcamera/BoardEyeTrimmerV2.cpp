#include "companions/boardcamera/BoardEyeTrimmerV2.h"

#include "companions/boardcamera/BoardEyeCorrector.h"
#include "platform/log/Log.h"

BoardEyeTrimmerV2::BoardEyeTrimmerV2(std::shared_ptr<ProgramLibrary> module, const CalibrateParamV2& calibration,
                                     const LocateParamV2& locate, const std::wstring& picturePath)
    : core_(std::move(module), picturePath, true, &init_) {
  scaling_.m = {2, 0, -800, 0, 2, -460, 0, 0, 1};
  for (int i = 0; i < 9; ++i) board_.m[i] = locate.values[i];
  if (!core_.Ready()) return;
  Matrix3 unscaling;
  scaling_.Inverse(&unscaling);
  const auto r = (unscaling * board_).m;
  const auto& k = calibration.values;
  core_.Initialised(init_(core_.Handle(), core_.Width(), core_.Height(), BoardEyeCorrector::kBoardWidth,
                          BoardEyeCorrector::kBoardHeight, k[0], k[1], k[2], k[3], k[4], k[5], r[0], r[1], r[2], r[3],
                          r[4], r[5], r[6], r[7], r[8], core_.Pixels()));
}

QImage BoardEyeTrimmerV2::GetUndistortImage() {
  return core_.Undistort(BoardEyeCorrector::kBoardWidth, BoardEyeCorrector::kBoardHeight);
}

QImage BoardEyeTrimmerV2::UpdateTrimmerAndGetTrimmedImg(const std::array<double, 8>& points) {
  return core_.Trim(points);
}

bool BoardEyeTrimmerV2::SaveLocateParam(const std::wstring& path) {
  Matrix3 trim, unscaling;
  trim.m = core_.LastTrim();
  scaling_.Inverse(&unscaling);
  LocateParamV2 locate;
  locate.values = (trim * unscaling * board_).m;
  return locate.SaveToFile(path);
}
