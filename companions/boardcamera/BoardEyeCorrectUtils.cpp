#include "companions/boardcamera/BoardEyeCorrectUtils.h"

#include <QString>
#include <mutex>

#include "companions/boardcamera/BoardEyeCorrector.h"
#include "companions/boardcamera/BoardEyeParamLoader.h"
#include "companions/boardcamera/BoardEyeTrimmer.h"
#include "platform/log/Log.h"

class BoardEyeCorrectUtils::Impl {
 public:
  std::shared_ptr<BoardEyeCorrector> Corrector() {
    std::lock_guard<std::mutex> lock(mutex);
    return corrector;
  }

  void SetCorrector(std::shared_ptr<BoardEyeCorrector> made) {
    std::lock_guard<std::mutex> lock(mutex);
    corrector = std::move(made);
  }

  // The corrector to use, made again when it is not initialised; null when none is usable.
  std::shared_ptr<BoardEyeCorrector> MakeSureParamValid() {
    auto current = Corrector();
    if (current == nullptr) {
      CLOG(ERROR) << "failed to load corrector";
      return nullptr;
    }
    if (!current->IsInitialized()) {
      current = BoardEyeCorrector::CreateBoardEyeCorrector();
      SetCorrector(current);
    }
    if (current == nullptr || !current->IsInitialized()) {
      CLOG(ERROR) << "failed to initialize eye library";
      return nullptr;
    }
    return current;
  }

  std::mutex mutex;
  std::shared_ptr<BoardEyeCorrector> corrector;
  std::shared_ptr<BoardEyeTrimmer> trimmer;
};

BoardEyeCorrectUtils::BoardEyeCorrectUtils() : impl_(std::make_unique<Impl>()) { ReloadCorrector(); }

BoardEyeCorrectUtils::~BoardEyeCorrectUtils() = default;

bool BoardEyeCorrectUtils::Correct(const uint8_t* rgb, int width, int height, const std::wstring& path) {
  const auto corrector = impl_->MakeSureParamValid();
  if (corrector == nullptr) return false;
  QImage board(BoardEyeCorrector::kBoardWidth, BoardEyeCorrector::kBoardHeight, QImage::Format_RGB888);
  if (!corrector->Correct(rgb, board)) {
    CLOG(ERROR) << "correct failed";
    return false;
  }
  const bool saved = board.save(QString::fromStdWString(path));
  if (!saved) CLOG(ERROR) << "failed to save corrected photo";
  return saved;
}

bool BoardEyeCorrectUtils::Calibrate(int boardSize, const std::wstring& picturePath) {
  if (!BoardEyeCorrector::Calibrate(boardSize, picturePath)) return false;
  ReloadCorrector();
  return impl_->Corrector() != nullptr;
}

void BoardEyeCorrectUtils::ReloadCorrector() { impl_->SetCorrector(BoardEyeCorrector::CreateBoardEyeCorrector()); }

bool BoardEyeCorrectUtils::InitTrimmer(const std::wstring& picturePath) {
  const auto corrector = impl_->Corrector();
  if (corrector == nullptr) {
    CLOG(ERROR) << "failed to load corrector";
    return false;
  }
  std::shared_ptr<BoardEyeTrimmer> trimmer = BoardEyeTrimmer::CreateBoardEyeTrimmer(
      corrector->GetLibraryModule(), corrector->GetCalibrateParamText(), corrector->GetLocateParamText(), picturePath);
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->trimmer = std::move(trimmer);
  return true;
}

QImage BoardEyeCorrectUtils::GetUndistortImage() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->trimmer != nullptr ? impl_->trimmer->GetUndistortImage() : QImage();
}

QImage BoardEyeCorrectUtils::UpdateTrimmerAndGetTrimmedImg(const std::array<double, 8>& points) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->trimmer != nullptr ? impl_->trimmer->UpdateTrimmerAndGetTrimmedImg(points) : QImage();
}

bool BoardEyeCorrectUtils::SaveLocateParam() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->trimmer != nullptr && impl_->trimmer->SaveLocateParam(BoardEyeParamLoader::GetLocateFilePath());
}
