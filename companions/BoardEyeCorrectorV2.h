#pragma once

#include <memory>

#include "companions/BoardEyeCorrector.h"
#include "companions/CalibrateParamV2.h"
#include "companions/LocateParamV2.h"

// The corrector of generation 2, in libboardEye.so.
class BoardEyeCorrectorV2 : public BoardEyeCorrector {
 public:
  BoardEyeCorrectorV2(const CalibrateParamV2& calibration, const LocateParamV2& locate);
  ~BoardEyeCorrectorV2() override;

  bool IsInitialized() const override;
  bool Correct(const uint8_t* rgb, QImage& output) override;
  std::shared_ptr<ProgramLibrary> GetLibraryModule() const override;
  std::string GetCalibrateParamText() const override;
  std::string GetLocateParamText() const override;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};
