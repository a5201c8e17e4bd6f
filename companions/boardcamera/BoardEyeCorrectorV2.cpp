#include "companions/boardcamera/BoardEyeCorrectorV2.h"

BoardEyeCorrectorV2::BoardEyeCorrectorV2(const CalibrateParamV2& calibration, const LocateParamV2& locate)
    : BoardEyeGenerationCorrector(
          calibration, locate, "libboardEye.so", "initCorrector",
          std::function<int(BoardEyeInitCorrectorFn, int)>([&](BoardEyeInitCorrectorFn init, int handle) {
            const auto& k = calibration.values;
            const auto& p = locate.values;
            return init(handle, kFrameWidth, kFrameHeight, kBoardWidth, kBoardHeight, k[0], k[1], k[2], k[3], k[4],
                        k[5], p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
          })) {}
