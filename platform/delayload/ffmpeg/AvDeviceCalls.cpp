// Forwarders of the libavdevice functions the program calls, which load the library at the first
// call (platform::DelayedLibrary).
extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/macros.h>
}

#include "platform/delayload/DelayedCall.h"

CORVANE_DELAYED_LIBRARY(AvDevice, "libavdevice.so." AV_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR))

extern "C" {

void avdevice_free_list_devices(AVDeviceInfoList** device_list) {
  CORVANE_DELAYED_CALL(AvDevice(), avdevice_free_list_devices)(device_list);
}

int avdevice_list_input_sources(const AVInputFormat* device, const char* device_name, AVDictionary* device_options,
                                AVDeviceInfoList** device_list) {
  return CORVANE_DELAYED_CALL(AvDevice(), avdevice_list_input_sources)(device, device_name, device_options,
                                                                       device_list);
}

void avdevice_register_all() { CORVANE_DELAYED_CALL(AvDevice(), avdevice_register_all)(); }

}  // extern "C"
