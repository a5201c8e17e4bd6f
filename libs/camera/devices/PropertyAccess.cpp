#include "libs/camera/devices/PropertyAccess.h"

#include <mutex>

#include "libs/camera/CameraLock.h"
#include "libs/camera/LastError.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/devices/ActiveBackend.h"
#include "libs/camera/devices/DeviceTable.h"

bool PropertyAccess::Succeeded(CameraBackend::PropertyResult result) {
  switch (result) {
    case CameraBackend::PropertyResult::Done:
      return true;
    case CameraBackend::PropertyResult::NoInterface:
      LastError::Set(RQTCAM_ERR_NO_PROPERTY_INTERFACE);
      return false;
    case CameraBackend::PropertyResult::Failed:
      break;
  }
  LastError::Set(RQTCAM_ERR_TRANSFER);
  return false;
}

const DeviceTable::Slot* PropertyAccess::OpenSlot(const DeviceRecord* device, const PropertyRecord* out) {
  const DeviceTable::Slot* slot = DeviceTable::Instance().Find(device);
  if (slot == nullptr || out == nullptr) {
    LastError::Set(RQTCAM_ERR_BAD_ARGUMENT);
    return nullptr;
  }
  return slot;
}

int PropertyAccess::GetRange(const DeviceRecord* device, int32_t property, PropertyRecord* out) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  const DeviceTable::Slot* slot = OpenSlot(device, out);
  if (slot == nullptr) return 0;
  CameraBackend::PropertyRange range;
  if (!Succeeded(ActiveBackend::Get().GetPropertyRange(slot->device, page_, property, range))) return 0;
  out->minimum = range.minimum;
  out->maximum = range.maximum;
  out->step = range.step;
  out->defaultValue = range.defaultValue;
  out->flags = range.flags;
  // Only the camera page clears the last error here; the video page leaves it.
  if (page_ == CameraBackend::PropertyPage::Camera) LastError::Set(RQTCAM_OK);
  return 1;
}

int PropertyAccess::Get(const DeviceRecord* device, int32_t property, PropertyRecord* out) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  const DeviceTable::Slot* slot = OpenSlot(device, out);
  if (slot == nullptr) return 0;
  int32_t value = 0;
  int32_t flags = 0;
  if (!Succeeded(ActiveBackend::Get().GetProperty(slot->device, page_, property, value, flags))) return 0;
  out->value = value;
  out->flags = flags;
  LastError::Set(RQTCAM_OK);
  return 1;
}

int PropertyAccess::Set(const DeviceRecord* device, int32_t property, const PropertyRecord* in) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  if (device == nullptr || in == nullptr) {
    LastError::Set(RQTCAM_ERR_BAD_ARGUMENT);
    return 0;
  }
  const DeviceTable::Slot* slot = DeviceTable::Instance().Find(device);
  if (slot == nullptr) {
    LastError::Set(RQTCAM_ERR_NOT_OPEN);
    return 0;
  }
  CameraBackend& backend = ActiveBackend::Get();
  CameraBackend::PropertyRange range;
  if (!Succeeded(backend.GetPropertyRange(slot->device, page_, property, range))) return 0;
  if (in->value < range.minimum || in->value > range.maximum) {
    LastError::Set(RQTCAM_ERR_OUT_OF_RANGE);
    return 0;
  }
  if (!Succeeded(backend.SetProperty(slot->device, page_, property, in->value, in->flags))) return 0;
  LastError::Set(RQTCAM_OK);
  return 1;
}
