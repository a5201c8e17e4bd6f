#include "companions/BoardEyeCorrectorV2.h"

#include "companions/BoardEyeLibraryHandle.h"
#include "platform/log/Log.h"

class BoardEyeCorrectorV2::Impl {
 public:
  Impl(const CalibrateParamV2& calibration, const LocateParamV2& locate)
      : calibration(calibration), locate(locate), core("libboardEye.so", "initCorrector", &init) {}

  bool InitCorrector() {
    if (!core.HasCorrector()) return false;
    const auto& k = calibration.values;
    const auto& p = locate.values;
    const int code = init(core.Handle(), kFrameWidth, kFrameHeight, kBoardWidth, kBoardHeight, k[0], k[1], k[2], k[3],
                          k[4], k[5], p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
    if (code < 0) {
      CLOG(ERROR) << "failed to load param: " << code;
      return false;
    }
    CLOG(INFO) << "Locate parameter: " << locate.ToJsonText();
    return true;
  }

  const CalibrateParamV2 calibration;
  const LocateParamV2 locate;
  BoardEyeInitCorrectorFn init = nullptr;
  const BoardEyeLibraryHandle core;
  bool initialized = false;
};

BoardEyeCorrectorV2::BoardEyeCorrectorV2(const CalibrateParamV2& calibration, const LocateParamV2& locate)
    : impl_(std::make_unique<Impl>(calibration, locate)) {
  impl_->initialized = impl_->InitCorrector();
}

BoardEyeCorrectorV2::~BoardEyeCorrectorV2() = default;

bool BoardEyeCorrectorV2::IsInitialized() const { return impl_->initialized; }

bool BoardEyeCorrectorV2::Correct(const uint8_t* rgb, QImage& output) {
  return impl_->initialized && impl_->core.Correct(rgb, output);
}

std::shared_ptr<ProgramLibrary> BoardEyeCorrectorV2::GetLibraryModule() const { return impl_->core.Module(); }

std::string BoardEyeCorrectorV2::GetCalibrateParamText() const { return impl_->calibration.ToJsonText(); }

std::string BoardEyeCorrectorV2::GetLocateParamText() const { return impl_->locate.ToJsonText(); }
