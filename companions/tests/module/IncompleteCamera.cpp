// A camera library that lacks RQTCam_DeviceIOCtrl, the last of the names the program binds; with
// FailingCameraCalls.cpp, every call it has fails.
#define INCOMPLETE_CAMERA_EXPORT(name) \
  extern "C" __attribute__((visibility("default"))) int RQTCam_##name() { return 0; }

INCOMPLETE_CAMERA_EXPORT(Init)
INCOMPLETE_CAMERA_EXPORT(GetDeviceList)
INCOMPLETE_CAMERA_EXPORT(OpenDevice)
INCOMPLETE_CAMERA_EXPORT(CloseDevice)
