#pragma once

#include <string>

#include "companions/boardcamera/CalibrateParamV1.h"
#include "companions/boardcamera/CalibrateParamV2.h"
#include "companions/boardcamera/LocateParamV1.h"
#include "companions/boardcamera/LocateParamV2.h"

// Where the board-eye parameters come from: the calibration from the camera's memory, the board
// mapping from the per-user locate file, else the one shipped beside the program. Any thread; the
// camera read waits up to about a second.
class BoardEyeParamLoader {
 public:
  // A generation (1 or 2, 0 when none) and the parameters of that generation.
  struct Params {
    int generation = 0;
    CalibrateParamV1 calibrateV1;
    CalibrateParamV2 calibrateV2;
    LocateParamV1 locateV1;
    LocateParamV2 locateV2;
  };

  static Params GetBoardEyeParam();
  // The per-user locate file, in the configuration folder.
  static std::wstring GetLocateFilePath();
  // The locate file shipped in the resources folder beside the program.
  static std::wstring GetShippedLocateFilePath();

 private:
  static int GetCalibrateParamFromCamera(Params& params);
  // The per-user file's text unless it is missing or all zeros, else the shipped file's; empty
  // when neither can be read.
  static std::string GetLocateParamText(bool secondGeneration);
};
