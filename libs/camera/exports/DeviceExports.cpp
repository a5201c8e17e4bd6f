#include <mutex>
#include <string>

#include "libs/camera/CameraLock.h"
#include "libs/camera/LastError.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/RecordText.h"
#include "libs/camera/capture/CaptureStates.h"
#include "libs/camera/devices/ActiveBackend.h"
#include "libs/camera/devices/DeviceLister.h"
#include "libs/camera/devices/DeviceProbe.h"
#include "libs/camera/devices/DeviceTable.h"
#include "platform/log/Log.h"

namespace {

uint16_t ListDevices(DeviceRecord* list, uint16_t capacity, DeviceListFilter filter) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  if (list == nullptr || capacity == 0) {
    LastError::Set(RQTCAM_ERR_BAD_ARGUMENT);
    return 0;
  }
  const uint16_t count = DeviceLister::List(ActiveBackend::Get(), list, capacity, filter);
  CLOG(INFO) << count << " cameras listed";
  return count;
}

// Each part of the open parameters as its own export applies it; false at the first failure.
bool ApplyOpenParams(const DeviceRecord* device, const OpenParams& params) {
  if (!RQTCam_SetCaptureParam(device, &params.still) || !RQTCam_SetRecordParam(device, &params.record) ||
      !RQTCam_SetDispParam(device, &params.display) || !RQTCam_SetFrameCaptureParam(device, &params.frameCapture)) {
    return false;
  }
  for (uint32_t i = 0; i < params.filterCount && i < 16; ++i) {
    if (!RQTCam_AddVideoDataFilter(device, &params.filters[i])) return false;
  }
  return true;
}

// The first supported camera whose path is `path`, with its backend key and context.
bool FindCamera(const std::string& path, std::string& key, XuContext& context) {
  CameraBackend& backend = ActiveBackend::Get();
  for (const CameraBackend::VideoInput& input : backend.VideoInputs()) {
    if (input.path == path && !input.friendlyName.empty() && DeviceProbe::Probe(backend, input.device, context)) {
      key = input.device;
      return true;
    }
  }
  LastError::Set(RQTCAM_ERR_NOT_SUPPORTED);
  return false;
}

}  // namespace

uint16_t RQTCam_GetDeviceList(DeviceRecord* list, uint16_t capacity) { return ListDevices(list, capacity, nullptr); }

uint16_t RQTCam_GetDeviceListEx(DeviceRecord* list, uint16_t capacity, DeviceListFilter filter) {
  return ListDevices(list, capacity, filter);
}

int RQTCam_OpenDevice(const DeviceRecord* device, const OpenParams* params) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  if (device == nullptr) {
    LastError::Set(RQTCAM_ERR_BAD_ARGUMENT);
    return 0;
  }
  const std::string path = RecordText::Read(device->devicePath);
  if (DeviceTable::Instance().Find(path) != nullptr || CaptureStates::Instance().Find(path) != nullptr) {
    CLOG(INFO) << "reopens " << path;
    RQTCam_CloseDevice(device);
  }
  std::string key;
  XuContext context;
  if (!FindCamera(path, key, context)) {
    CLOG(WARNING) << "no supported camera " << path;
    return 0;
  }

  CaptureStates& states = CaptureStates::Instance();
  if (CaptureStates::State* old = states.Find(path)) states.Release(*old);
  if (states.Take(*device) == nullptr) {
    LastError::Set(RQTCAM_ERR_NO_CAPTURE_STATE);
    return 0;
  }
  if (params != nullptr && !ApplyOpenParams(device, *params)) return 0;

  DeviceTable::Slot* slot = DeviceTable::Instance().Free();
  if (slot == nullptr) {
    LastError::Set(RQTCAM_ERR_NO_CAPTURE_STATE);
    return 0;
  }
  slot->inUse = true;
  slot->record = *device;
  slot->context = context;
  slot->device = key;
  CLOG(INFO) << "opened " << path << " (chip variant " << context.variant << ")";
  return 1;
}

int RQTCam_CloseDevice(const DeviceRecord* device) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  if (device == nullptr) {
    LastError::Set(RQTCAM_ERR_BAD_ARGUMENT);
    return 0;
  }
  const std::string path = RecordText::Read(device->devicePath);
  if (CaptureStates::State* state = CaptureStates::Instance().Find(path)) CaptureStates::Instance().Release(*state);
  DeviceTable::Slot* slot = DeviceTable::Instance().Find(path);
  if (slot == nullptr) return 0;
  DeviceTable::Instance().Clear(*slot);
  CLOG(INFO) << "closed " << path;
  return 1;
}

void* RQTCam_GetDeviceHandle(const DeviceRecord* device) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  // The slot stands for the device's capture filter: an opaque handle, owned by the library.
  return DeviceTable::Instance().Find(device);
}
