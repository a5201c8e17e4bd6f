#include "companions/boardcamera/BoardEyeCorrectorV1.h"

BoardEyeCorrectorV1::BoardEyeCorrectorV1(const CalibrateParamV1& calibration, const LocateParamV1& locate)
    : BoardEyeGenerationCorrector(
          calibration, locate, "libboardEye_V1.so", "initFullCorrector",
          std::function<int(BoardEyeInitFullCorrectorFn, int)>([&](BoardEyeInitFullCorrectorFn init, int handle) {
            const auto& k = calibration.values;
            const auto& p = locate.values;
            return init(handle, LocateParamV1::kScale, kFrameWidth, kFrameHeight, kBoardWidth, kBoardHeight, k[0], k[1],
                        k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9], k[10], k[11], k[12], p[0], p[1], p[2], p[3],
                        p[4], p[5], p[6], p[7], p[8]);
          })) {}
