#include "libs/camera/PropertyAccess.h"

#include <mutex>

#include "libs/camera/ActiveBackend.h"
#include "libs/camera/CameraError.h"
#include "libs/camera/CameraLock.h"
#include "libs/camera/DeviceTable.h"
#include "libs/camera/LastError.h"

bool PropertyAccess::Succeeded(CameraBackend::PropertyResult result) {
  switch (result) {
    case CameraBackend::PropertyResult::Done:
      return true;
    case CameraBackend::PropertyResult::NoInterface:
      LastError::Set(camera_error::kNoPropertyInterface);
      return false;
    case CameraBackend::PropertyResult::Failed:
      break;
  }
  LastError::Set(camera_error::kTransferFailed);
  return false;
}

int PropertyAccess::GetRange(const DeviceRecord* device, int32_t property, PropertyRecord* out) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  const DeviceTable::Slot* slot = DeviceTable::Instance().Find(device);
  if (slot == nullptr || out == nullptr) {
    LastError::Set(camera_error::kBadArgument);
    return 0;
  }
  CameraBackend::PropertyRange range;
  if (!Succeeded(ActiveBackend::Get().GetPropertyRange(slot->device, page_, property, range))) return 0;
  out->minimum = range.minimum;
  out->maximum = range.maximum;
  out->step = range.step;
  out->defaultValue = range.defaultValue;
  out->flags = range.flags;
  // Only the camera page clears the last error here; the video page leaves it.
  if (page_ == CameraBackend::PropertyPage::Camera) LastError::Set(camera_error::kNone);
  return 1;
}

int PropertyAccess::Get(const DeviceRecord* device, int32_t property, PropertyRecord* out) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  const DeviceTable::Slot* slot = DeviceTable::Instance().Find(device);
  if (slot == nullptr || out == nullptr) {
    LastError::Set(camera_error::kBadArgument);
    return 0;
  }
  int32_t value = 0;
  int32_t flags = 0;
  if (!Succeeded(ActiveBackend::Get().GetProperty(slot->device, page_, property, value, flags))) return 0;
  out->value = value;
  out->flags = flags;
  LastError::Set(camera_error::kNone);
  return 1;
}

int PropertyAccess::Set(const DeviceRecord* device, int32_t property, const PropertyRecord* in) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  if (device == nullptr || in == nullptr) {
    LastError::Set(camera_error::kBadArgument);
    return 0;
  }
  const DeviceTable::Slot* slot = DeviceTable::Instance().Find(device);
  if (slot == nullptr) {
    LastError::Set(camera_error::kNotOpen);
    return 0;
  }
  CameraBackend& backend = ActiveBackend::Get();
  CameraBackend::PropertyRange range;
  if (!Succeeded(backend.GetPropertyRange(slot->device, page_, property, range))) return 0;
  if (in->value < range.minimum || in->value > range.maximum) {
    LastError::Set(camera_error::kOutOfRange);
    return 0;
  }
  if (!Succeeded(backend.SetProperty(slot->device, page_, property, in->value, in->flags))) return 0;
  LastError::Set(camera_error::kNone);
  return 1;
}
