#include "companions/boardcamera/CameraUtilsImpl.h"

#include <cstdlib>
#include <cstring>

#include "companions/boardcamera/PreviewFrameSink.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "platform/log/Log.h"

namespace {

constexpr uint16_t kDeviceCapacity = 16;
constexpr uint16_t kResolutionCapacity = 32;
constexpr long kPhotoPixels = 2592L * 1944L;
constexpr uint16_t kMjpg = 1;
constexpr int kTakePhotoProperty = 8;
constexpr int kManual = 2;

void CopyText(char (&field)[512], const char* text) {
  std::strncpy(field, text, sizeof field - 1);
  field[sizeof field - 1] = '\0';
}

}  // namespace

CameraUtils::Impl::Impl(const std::string& libraryPath)
    : library(libraryPath.empty() ? CameraModuleLibrary() : CameraModuleLibrary(libraryPath)) {
  sinceStart_.start();
}

bool CameraUtils::Impl::Matches(const DeviceRecord& device) {
  const std::string name(device.friendlyName, strnlen(device.friendlyName, sizeof device.friendlyName));
  return (device.vendorId == 0x1BCF && device.productId == 1) || name == "VK-WB" || name == "VX-20";
}

int CameraUtils::Impl::FindDevice() {
  if (!library.IsLoaded()) return -1;
  int count = 0;
  for (int call = 0; call < 3 && count == 0; ++call) {
    count = library.GetDeviceList(devices, kDeviceCapacity) & 0xFFFF;
  }
  count = std::min<int>(count, kDeviceCapacity);
  const int configured = Singleton<ApplicationSetting>::Instance()->GetBlackboardCameraIndex();
  if (configured >= 0 && configured < count && Matches(devices[configured])) return configured;
  for (int i = 0; i < count; ++i) {
    if (Matches(devices[i])) return i;
  }
  return -1;
}

void CameraUtils::Impl::SelectDevice() {
  const int found = FindDevice();
  if (found == deviceIndex) return;
  deviceIndex = found;
  previewing = 0;
  if (found == -1) return;
  OpenDevice(0);
  ChooseResolution();
  SetResolution(chosenResolution);
  MakeSureTakePhotoFlagReset();
}

bool CameraUtils::Impl::OpenDevice(uint32_t window) {
  if (!HasDevice()) return false;
  OpenParams params{};
  params.still.stillCaptureOn = 1;
  params.still.shutterSoundOn = 0;
  params.still.fileFormat = 1;
  params.still.jpegQuality = 75;
  CopyText(params.still.folder, "./");
  params.still.namingMode = 0;
  params.still.resolution = 96;
  // No notification callback is given, so the context stays 0: the main window is reached by its
  // endpoint path here, which a 32-bit word cannot carry.
  CopyText(params.record.path, "./");
  CopyText(params.record.namePrefix, "Corvane");
  params.display.ownerWindow = window;
  params.display.display = window != 0 ? 1 : 0;
  params.display.mode = 0;
  params.filters[0] = VideoDataFilter{&PreviewFrameSink::OnPreviewFrame, 1};
  params.filterCount = 1;
  if (library.OpenDevice(&devices[deviceIndex], &params) == 0) {
    CLOG(ERROR) << "Open device failure, error code = " << library.GetLastErr();
    return false;
  }
  openedDevice = devices[deviceIndex];
  return true;
}

void CameraUtils::Impl::CloseDevice() {
  if (HasDevice()) library.CloseDevice(&devices[deviceIndex]);
}

void CameraUtils::Impl::ChooseResolution() {
  resolutionCount = 0;
  if (!HasDevice()) return;
  resolutionCount = std::min<uint16_t>(
      library.GetResolutionList(&devices[deviceIndex], resolutions, kResolutionCapacity, 2), kResolutionCapacity);
  chosenResolution = 0;
  long best = kPhotoPixels;
  for (int i = 0; i < resolutionCount; ++i) {
    const ResolutionRecord& r = resolutions[i];
    if (r.formatCode != kMjpg) continue;
    const long distance = std::labs(static_cast<long>(r.width) * static_cast<long>(r.height) - kPhotoPixels);
    if (distance == 0) {
      chosenResolution = i;
      return;
    }
    if (distance < best) {
      best = distance;
      chosenResolution = i;
    }
  }
}

bool CameraUtils::Impl::SetResolution(int index) {
  if (index < 0 || index >= resolutionCount || !HasDevice()) return false;
  for (uint16_t stream : {0, 2}) {
    if (library.SetResolution(&openedDevice, resolutions[index], stream) == 0) {
      CLOG(ERROR) << "Set capture resolution failure, error code = " << library.GetLastErr();
      return false;
    }
  }
  return true;
}

bool CameraUtils::Impl::StartPreview() {
  uint8_t idle = 0;
  if (!previewing.compare_exchange_strong(idle, 1)) return true;
  const qint64 started = sinceStart_.elapsed();
  if (deviceIndex == -1) SelectDevice();
  if (!HasDevice()) {
    previewing = 0;
    return false;
  }
  // Selecting a new camera marks the preview stopped; this start claims it again.
  previewing = 1;
  SetResolution(chosenResolution);
  if (library.CaptureControl(&openedDevice, 1) == 0) {
    CLOG(ERROR) << "failed to start preview";
    previewing = 0;
    return false;
  }
  CLOG(INFO) << "preview :" << sinceStart_.elapsed() - started;
  return true;
}

void CameraUtils::Impl::StopPreview() {
  uint8_t running = 1;
  if (!previewing.compare_exchange_strong(running, 0)) return;
  const qint64 started = sinceStart_.elapsed();
  if (library.IsLoaded()) library.CaptureControl(&openedDevice, 4);
  CLOG(INFO) << "stop preview:" << sinceStart_.elapsed() - started;
}

bool CameraUtils::Impl::CheckTakePhotoFlag() {
  if (!HasDevice()) return false;
  uint32_t videoMask = 0, cameraMask = 0;
  if (library.GetSupportProperty(&devices[deviceIndex], &videoMask, &cameraMask) == 0 || videoMask == 0) {
    if (!OpenDevice(0)) {
      CLOG(ERROR) << "open device failed";
      return false;
    }
    StopPreview();
    if (library.GetSupportProperty(&devices[deviceIndex], &videoMask, &cameraMask) == 0 || videoMask == 0) {
      CLOG(ERROR) << " failed";
      return false;
    }
  }
  if ((videoMask & (1u << kTakePhotoProperty)) == 0) return false;
  PropertyRecord record{};
  return library.VideoPropGet(&devices[deviceIndex], kTakePhotoProperty, &record) != 0 && record.value == 2;
}

bool CameraUtils::Impl::MakeSureTakePhotoFlagReset() {
  for (int attempt = 0; attempt < 3; ++attempt) {
    SetVideoProperty(kTakePhotoProperty, 0, kManual);
    if (!CheckTakePhotoFlag()) return true;
    CLOG(WARNING) << "failed to reset take photo flag";
  }
  return false;
}

bool CameraUtils::Impl::SetVideoProperty(int property, int value, int flags) {
  if (!HasDevice()) return false;
  PropertyRecord record{};
  record.value = value;
  record.flags = flags;
  return library.VideoPropSet(&devices[deviceIndex], property, &record) != 0;
}
