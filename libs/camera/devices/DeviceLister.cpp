#include "libs/camera/devices/DeviceLister.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "libs/camera/LastError.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/devices/ChipIdentity.h"
#include "libs/camera/devices/DeviceProbe.h"
#include "libs/camera/devices/UsbInterfaceList.h"

namespace {

struct Collected {
  CameraBackend::VideoInput input;
  DeviceRecord record;
};

}  // namespace

bool DeviceLister::Version(CameraBackend& backend, const CameraBackend::VideoInput& input, const XuContext& context,
                           const std::vector<UsbDeviceRecord>& videoInterfaces, DeviceRecord& record) {
  if (context.variant == 3) {
    ExtensionUnit unit(backend, input.device, context);
    return unit.Get16(ChipIdentity::kVersionControl, record.version);
  }
  // The revision of the video interface whose path matches the device path up to its class.
  const std::string path = input.path.substr(0, input.path.find('{'));
  for (const UsbDeviceRecord& usb : videoInterfaces) {
    const std::string usbPath(usb.interfacePath, strnlen(usb.interfacePath, sizeof usb.interfacePath));
    if (usbPath.substr(0, usbPath.find('{')) == path) record.version = usb.revision;
  }
  return true;
}

uint16_t DeviceLister::List(CameraBackend& backend, DeviceRecord* list, uint16_t capacity, DeviceListFilter filter) {
  DeviceProbe::ResetPacketChannels(backend);
  const std::vector<UsbDeviceRecord> videoInterfaces = UsbInterfaceList::VideoInterfaces(backend);
  std::vector<Collected> collected;
  for (const CameraBackend::VideoInput& input : backend.VideoInputs()) {
    if (collected.size() == kMaxDevices) break;
    Collected entry{input, {}};
    const bool readable = DeviceProbe::ReadInput(input, entry.record);
    const bool kept = filter != nullptr ? filter(&entry.record) != 0 : readable;
    if (kept) collected.push_back(entry);
  }
  std::vector<DeviceRecord> found;
  for (Collected& entry : collected) {
    XuContext context;
    if (!DeviceProbe::Probe(backend, entry.input.device, context)) continue;
    if (!Version(backend, entry.input, context, videoInterfaces, entry.record)) continue;
    entry.record.chipVariant = static_cast<uint16_t>(context.variant);
    found.push_back(entry.record);
    if (found.size() == kMaxDevices) {
      LastError::Set(RQTCAM_ERR_LIST_FULL);
      break;
    }
  }
  const std::size_t count = std::min<std::size_t>(capacity, found.size());
  std::copy_n(found.begin(), count, list);
  return static_cast<uint16_t>(count);
}
