#pragma once

#include "companions/boardcamera/BoardEyeTrimmer.h"
#include "companions/boardcamera/BoardEyeTrimmerCore.h"
#include "companions/boardcamera/CalibrateParamV1.h"
#include "companions/boardcamera/LocateParamV1.h"

// The first generation's trimmer: the view is the undistorted picture at its own size, and the
// saved mapping is the last trim's.
class BoardEyeTrimmerV1 : public BoardEyeTrimmer {
 public:
  BoardEyeTrimmerV1(std::shared_ptr<ProgramLibrary> module, const CalibrateParamV1& calibration,
                    const std::wstring& picturePath);

  QImage GetUndistortImage() override;
  QImage UpdateTrimmerAndGetTrimmedImg(const std::array<double, 8>& points) override;
  bool SaveLocateParam(const std::wstring& path) override;

 private:
  BoardEyeInitTrimmerV1Fn init_ = nullptr;
  BoardEyeTrimmerCore core_;
};
