#include <mutex>

#include "libs/camera/CameraLock.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/devices/ActiveBackend.h"
#include "libs/camera/devices/UsbInterfaceList.h"

int RQTCam_UsbGetAllDevice() { return 0; }

uint16_t RQTCam_UsbGetClassDeviceList(const CameraGuid* deviceClass, UsbDeviceRecord* list, uint16_t capacity) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  if (deviceClass == nullptr || list == nullptr || capacity == 0) return 0;
  return UsbInterfaceList::Fill(ActiveBackend::Get(), UsbInterfaceList::ClassText(*deviceClass), list, capacity);
}
