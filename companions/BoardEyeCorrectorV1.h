#pragma once

#include <memory>

#include "companions/BoardEyeCorrector.h"
#include "companions/CalibrateParamV1.h"
#include "companions/LocateParamV1.h"

// The corrector of generation 1, in libboardEye_V1.so.
class BoardEyeCorrectorV1 : public BoardEyeCorrector {
 public:
  BoardEyeCorrectorV1(const CalibrateParamV1& calibration, const LocateParamV1& locate);
  ~BoardEyeCorrectorV1() override;

  bool IsInitialized() const override;
  bool Correct(const uint8_t* rgb, QImage& output) override;
  std::shared_ptr<ProgramLibrary> GetLibraryModule() const override;
  std::string GetCalibrateParamText() const override;
  std::string GetLocateParamText() const override;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};
