#include "companions/boardcamera/CameraUtils.h"

#include <QTimer>

#include "companions/boardcamera/CameraUtilsImpl.h"
#include "companions/boardcamera/PreviewFrameSink.h"
#include "platform/log/Log.h"

namespace {

constexpr int kHueProperty = 2;
constexpr int kSharpnessProperty = 4;
constexpr int kManualFlags = 2;

}  // namespace

CameraUtils::CameraUtils() : CameraUtils(std::string(), CameraTiming()) {}

CameraUtils::CameraUtils(const std::string& libraryPath, CameraTiming timing)
    : timing_(timing), impl_(std::make_unique<Impl>(libraryPath)), autoStop_(new QTimer) {
  autoStop_->setSingleShot(true);
  autoStop_->setInterval(static_cast<int>(timing_.previewAutoStop.count()));
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->SelectDevice();
  }
  connect(autoStop_, &QTimer::timeout, this, &CameraUtils::OnPreviewTimeout);
  if (StartPreview()) SetSharpness(defaultSharpness_, kManualFlags);
}

CameraUtils::~CameraUtils() {
  {
    // The frame callback must not outlive its camera.
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->StopPreview();
    impl_->CloseDevice();
  }
  impl_->library.Unload();
  delete autoStop_;
}

void CameraUtils::RestartAutoStop() {
  QMetaObject::invokeMethod(autoStop_, [timer = autoStop_] { timer->start(); });
}

void CameraUtils::StopAutoStop() {
  QMetaObject::invokeMethod(autoStop_, [timer = autoStop_] { timer->stop(); });
}

void CameraUtils::OnPreviewTimeout() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->StopPreview();
  autoStop_->stop();
}

bool CameraUtils::IsDeviceSelected() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->deviceIndex != -1;
}

void CameraUtils::RefreshDevice() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->SelectDevice();
}

bool CameraUtils::StartPreview() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (!impl_->StartPreview()) return false;
  RestartAutoStop();
  return true;
}

bool CameraUtils::StartPreviewInWindow(uint32_t window) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->StopPreview();
  StopAutoStop();
  impl_->CloseDevice();
  return impl_->OpenDevice(window) && impl_->StartPreview();
}

bool CameraUtils::ReopenDevice() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->StopPreview();
  StopAutoStop();
  impl_->CloseDevice();
  return impl_->OpenDevice(0);
}

bool CameraUtils::TakePhoto(const std::wstring& path) {
  if (impl_->previewing.load() == 1 &&
      PreviewFrameSink::PhotoRequests().RequestAndWait(path, static_cast<long>(timing_.photoLimit.count()))) {
    return true;
  }
  CLOG(ERROR) << "take photo failed";
  return false;
}

bool CameraUtils::TakePhotoAndCorrect(const std::wstring& folder, const std::wstring& name, const std::wstring& path) {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->StartPreview()) return false;
  }
  RestartAutoStop();
  QElapsedTimer timer;
  timer.start();
  if (!PreviewFrameSink::CorrectedPhotoRequests().RequestAndWait(path, static_cast<long>(timing_.photoLimit.count()))) {
    CLOG(ERROR) << "take photo timeout";
    return false;
  }
  CLOG(INFO) << "take photo and correct :" << timer.elapsed();
  return true;
}

bool CameraUtils::IsTakePhotoFlagSet() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (impl_->deviceIndex == -1) impl_->SelectDevice();
  return impl_->CheckTakePhotoFlag();
}

bool CameraUtils::GetSharpness(int* value, int* flags) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (!impl_->HasDevice()) return false;
  PropertyRecord record{};
  if (impl_->library.VideoPropGet(&impl_->openedDevice, kSharpnessProperty, &record) == 0) {
    CLOG(ERROR) << "failed to get sharpness";
    return false;
  }
  *value = record.value;
  *flags = record.flags;
  return true;
}

bool CameraUtils::SetVideoProperty(int property, int value, int flags, const char* failure) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (!impl_->HasDevice()) return false;
  if (!impl_->SetVideoProperty(property, value, flags)) {
    CLOG(ERROR) << failure;
    return false;
  }
  return true;
}

bool CameraUtils::SetSharpness(int value, int flags) {
  return SetVideoProperty(kSharpnessProperty, value, flags, "failed to set sharpness");
}

bool CameraUtils::SetBoardColor(int hue) {
  return SetVideoProperty(kHueProperty, hue, kManualFlags, "failed to set hue");
}
