#pragma once

#include "companions/boardcamera/BoardEyeGenerationCorrector.h"
#include "companions/boardcamera/CalibrateParamV2.h"
#include "companions/boardcamera/LocateParamV2.h"

// The corrector of generation 2, in libboardEye.so.
class BoardEyeCorrectorV2 : public BoardEyeGenerationCorrector<CalibrateParamV2, LocateParamV2> {
 public:
  BoardEyeCorrectorV2(const CalibrateParamV2& calibration, const LocateParamV2& locate);
};
