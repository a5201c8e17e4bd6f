#include "companions/boardcamera/BoardEyeTrimmerV1.h"

#include "companions/boardcamera/BoardEyeCorrector.h"

BoardEyeTrimmerV1::BoardEyeTrimmerV1(std::shared_ptr<ProgramLibrary> module, const CalibrateParamV1& calibration,
                                     const std::wstring& picturePath)
    : core_(std::move(module), picturePath, false, &init_) {
  if (!core_.Ready()) return;
  const auto& k = calibration.values;
  core_.Initialised(init_(core_.Handle(), LocateParamV1::kScale, core_.Width(), core_.Height(),
                          BoardEyeCorrector::kBoardWidth, BoardEyeCorrector::kBoardHeight, k[0], k[1], k[2], k[3], k[4],
                          k[5], k[6], k[7], k[8], k[9], k[10], k[11], k[12], core_.Pixels()));
}

QImage BoardEyeTrimmerV1::GetUndistortImage() { return core_.Undistort(core_.Width(), core_.Height()); }

QImage BoardEyeTrimmerV1::UpdateTrimmerAndGetTrimmedImg(const std::array<double, 8>& points) {
  return core_.Trim(points);
}

bool BoardEyeTrimmerV1::SaveLocateParam(const std::wstring& path) {
  LocateParamV1 locate;
  locate.values = core_.LastTrim();
  return locate.SaveToFile(path);
}
