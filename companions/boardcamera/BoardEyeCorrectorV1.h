#pragma once

#include "companions/boardcamera/BoardEyeGenerationCorrector.h"
#include "companions/boardcamera/CalibrateParamV1.h"
#include "companions/boardcamera/LocateParamV1.h"

// The corrector of generation 1, in libboardEye_V1.so.
class BoardEyeCorrectorV1 : public BoardEyeGenerationCorrector<CalibrateParamV1, LocateParamV1> {
 public:
  BoardEyeCorrectorV1(const CalibrateParamV1& calibration, const LocateParamV1& locate);
};
