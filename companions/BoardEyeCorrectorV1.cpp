#include "companions/BoardEyeCorrectorV1.h"

#include "companions/BoardEyeLibraryHandle.h"
#include "platform/log/Log.h"

class BoardEyeCorrectorV1::Impl {
 public:
  Impl(const CalibrateParamV1& calibration, const LocateParamV1& locate)
      : calibration(calibration), locate(locate), core("libboardEye_V1.so", "initFullCorrector", &init) {}

  bool InitCorrector() {
    if (!core.HasCorrector()) return false;
    const auto& k = calibration.values;
    const auto& p = locate.values;
    const int code = init(core.Handle(), LocateParamV1::kScale, kFrameWidth, kFrameHeight, kBoardWidth, kBoardHeight,
                          k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9], k[10], k[11], k[12], p[0], p[1],
                          p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
    if (code < 0) {
      CLOG(ERROR) << "failed to load param: " << code;
      return false;
    }
    CLOG(INFO) << "Locate parameter: " << locate.ToJsonText();
    return true;
  }

  const CalibrateParamV1 calibration;
  const LocateParamV1 locate;
  BoardEyeInitFullCorrectorFn init = nullptr;
  const BoardEyeLibraryHandle core;
  bool initialized = false;
};

BoardEyeCorrectorV1::BoardEyeCorrectorV1(const CalibrateParamV1& calibration, const LocateParamV1& locate)
    : impl_(std::make_unique<Impl>(calibration, locate)) {
  impl_->initialized = impl_->InitCorrector();
}

BoardEyeCorrectorV1::~BoardEyeCorrectorV1() = default;

bool BoardEyeCorrectorV1::IsInitialized() const { return impl_->initialized; }

bool BoardEyeCorrectorV1::Correct(const uint8_t* rgb, QImage& output) {
  return impl_->initialized && impl_->core.Correct(rgb, output);
}

std::shared_ptr<ProgramLibrary> BoardEyeCorrectorV1::GetLibraryModule() const { return impl_->core.Module(); }

std::string BoardEyeCorrectorV1::GetCalibrateParamText() const { return impl_->calibration.ToJsonText(); }

std::string BoardEyeCorrectorV1::GetLocateParamText() const { return impl_->locate.ToJsonText(); }
