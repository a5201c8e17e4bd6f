#pragma once

#include "companions/boardcamera/BoardEyeTrimmer.h"
#include "companions/boardcamera/BoardEyeTrimmerCore.h"
#include "companions/boardcamera/CalibrateParamV2.h"
#include "companions/boardcamera/LocateParamV2.h"
#include "platform/boardeye/Matrix3.h"

// The second generation's trimmer. Its view shows the board mapping H zoomed out by S around the
// board picture's centre (R = S^-1 H), so corners outside the current board can be reached; a trim
// T of that view saves T S^-1 H.
class BoardEyeTrimmerV2 : public BoardEyeTrimmer {
 public:
  BoardEyeTrimmerV2(std::shared_ptr<ProgramLibrary> module, const CalibrateParamV2& calibration,
                    const LocateParamV2& locate, const std::wstring& picturePath);

  QImage GetUndistortImage() override;
  QImage UpdateTrimmerAndGetTrimmedImg(const std::array<double, 8>& points) override;
  bool SaveLocateParam(const std::wstring& path) override;

 private:
  BoardEyeInitTrimmerV2Fn init_ = nullptr;
  BoardEyeTrimmerCore core_;
  Matrix3 scaling_;
  Matrix3 board_;
};
