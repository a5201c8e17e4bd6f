#include "companions/boardcamera/TakePhotoFlagGuard.h"

#include "companions/boardcamera/CameraUtils.h"
#include "companions/boardcamera/CameraUtilsImpl.h"

TakePhotoFlagGuard::TakePhotoFlagGuard(CameraUtils& camera, bool flagSet) : camera_(camera), flagSet_(flagSet) {}

TakePhotoFlagGuard::~TakePhotoFlagGuard() {
  if (!flagSet_) return;
  std::lock_guard<std::mutex> lock(camera_.impl_->mutex);
  if (camera_.impl_->deviceIndex != -1) camera_.impl_->SetVideoProperty(8, 0, 2);
}
