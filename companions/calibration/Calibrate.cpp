#include "companions/calibration/Calibrate.h"

#include <mutex>
#include <thread>

#include "companions/boardcamera/BoardEyeCorrectUtils.h"
#include "core/notify/Singleton.h"
#include "platform/log/Log.h"

class Calibrate::Impl {
 public:
  static void CalibrateThreadFunc(std::shared_ptr<Impl> impl);

  mutable std::mutex mutex;
  std::wstring photoPath;
  int boardSize = 0;
  bool finished = false;
  bool result = false;
  // The engine to tell, null once it is gone.
  Calibrate* owner = nullptr;
};

void Calibrate::Impl::CalibrateThreadFunc(std::shared_ptr<Impl> impl) {
  std::wstring path;
  int size = 0;
  {
    std::lock_guard<std::mutex> lock(impl->mutex);
    path = impl->photoPath;
    size = impl->boardSize;
  }
  bool result = false;
  if (path.empty()) {
    CLOG(ERROR) << "failed to write photo list file";
  } else {
    result = Singleton<BoardEyeCorrectUtils>::Instance()->Calibrate(size, path);
  }
  std::lock_guard<std::mutex> lock(impl->mutex);
  impl->finished = true;
  impl->result = result;
  if (impl->owner != nullptr) QMetaObject::invokeMethod(impl->owner, &Calibrate::finished, Qt::QueuedConnection);
}

Calibrate::Calibrate() : impl_(std::make_shared<Impl>()) { impl_->owner = this; }

Calibrate::~Calibrate() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->owner = nullptr;
}

void Calibrate::Start(int boardSize, const std::wstring& photoPath) {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->boardSize = boardSize;
    impl_->photoPath = photoPath;
    impl_->finished = false;
    impl_->result = false;
  }
  std::thread(&Impl::CalibrateThreadFunc, impl_).detach();
}

bool Calibrate::IsFinished() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->finished;
}

bool Calibrate::GetResult() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->result;
}
