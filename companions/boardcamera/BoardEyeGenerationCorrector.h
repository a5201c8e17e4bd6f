#pragma once

#include <functional>
#include <memory>
#include <string>

#include "companions/boardcamera/BoardEyeCorrector.h"
#include "companions/boardcamera/BoardEyeLibraryHandle.h"
#include "platform/log/Log.h"

// What both corrector generations share: the library, its corrector made and initialised with
// the generation's call, and the parameters it was made with.
template <class CalibrateT, class LocateT>
class BoardEyeGenerationCorrector : public BoardEyeCorrector {
 public:
  // `init` is the generation's init call for the corrector's handle.
  template <typename InitFn>
  BoardEyeGenerationCorrector(const CalibrateT& calibration, const LocateT& locate, const std::string& library,
                              const char* initName, std::function<int(InitFn, int)> init)
      : calibration_(calibration), locate_(locate) {
    InitFn entry = nullptr;
    core_ = std::make_unique<BoardEyeLibraryHandle>(library, initName, &entry);
    if (!core_->HasCorrector()) return;
    const int code = init(entry, core_->Handle());
    if (code < 0) {
      CLOG(ERROR) << "failed to load param: " << code;
      return;
    }
    CLOG(INFO) << "Locate parameter: " << locate_.ToJsonText();
    initialized_ = true;
  }

  bool IsInitialized() const override { return initialized_; }
  bool Correct(const uint8_t* rgb, QImage& output) override { return initialized_ && core_->Correct(rgb, output); }
  std::shared_ptr<ProgramLibrary> GetLibraryModule() const override { return core_->Module(); }
  std::string GetCalibrateParamText() const override { return calibration_.ToJsonText(); }
  std::string GetLocateParamText() const override { return locate_.ToJsonText(); }

 protected:
  const CalibrateT calibration_;
  const LocateT locate_;

 private:
  std::unique_ptr<BoardEyeLibraryHandle> core_;
  bool initialized_ = false;
};
