#include "companions/boardcamera/CameraModuleLibrary.h"

CameraModuleLibrary::CameraModuleLibrary() : CameraModuleLibrary(ProgramLibrary::PathOf("libRQTCam_Tavix.so")) {}

CameraModuleLibrary::CameraModuleLibrary(const std::string& libraryPath) {
  // The camera library's capture threads and process-wide state outlive a close: its code stays.
  auto library = std::make_unique<ProgramLibrary>(libraryPath, true);
  if (library->IsLoaded() && BindAll(*library)) {
    library_ = std::move(library);
  } else {
    Unload();
  }
}

CameraModuleLibrary::~CameraModuleLibrary() { Unload(); }

bool CameraModuleLibrary::BindAll(const ProgramLibrary& library) {
  // In this order; the first missing name ends the binding.
  return library.Bind("RQTCam_GetVersion", &GetVersion) && library.Bind("RQTCam_GetLastErr", &GetLastErr) &&
         library.Bind("RQTCam_GetLastErrMsg", &GetLastErrMsg) && library.Bind("RQTCam_Init", &Init) &&
         library.Bind("RQTCam_Free", &Free) && library.Bind("RQTCam_GetDeviceList", &GetDeviceList) &&
         library.Bind("RQTCam_OpenDevice", &OpenDevice) && library.Bind("RQTCam_CloseDevice", &CloseDevice) &&
         library.Bind("RQTCam_GetDeviceHandle", &GetDeviceHandle) &&
         library.Bind("RQTCam_GetResolutionList", &GetResolutionList) &&
         library.Bind("RQTCam_SetResolution", &SetResolution) &&
         library.Bind("RQTCam_AddVideoDataFilter", &AddVideoDataFilter) &&
         library.Bind("RQTCam_CaptureControl", &CaptureControl) &&
         library.Bind("RQTCam_SetFrameCaptureParam", &SetFrameCaptureParam) &&
         library.Bind("RQTCam_GetFrame", &GetFrame) && library.Bind("RQTCam_ReleaseFrame", &ReleaseFrame) &&
         library.Bind("RQTCam_SetDispParam", &SetDispParam) &&
         library.Bind("RQTCam_SetCaptureParam", &SetCaptureParam) &&
         library.Bind("RQTCam_CapturePhoto", &CapturePhoto) && library.Bind("RQTCam_SetRecordParam", &SetRecordParam) &&
         library.Bind("RQTCam_GetAudioDeviceList", &GetAudioDeviceList) &&
         library.Bind("RQTCam_SetAudioDevice", &SetAudioDevice) &&
         library.Bind("RQTCam_GetSupportProperty", &GetSupportProperty) &&
         library.Bind("RQTCam_VideoPropGetRange", &VideoPropGetRange) &&
         library.Bind("RQTCam_VideoPropGet", &VideoPropGet) && library.Bind("RQTCam_VideoPropSet", &VideoPropSet) &&
         library.Bind("RQTCam_CameraPropGetRange", &CameraPropGetRange) &&
         library.Bind("RQTCam_CameraPropGet", &CameraPropGet) && library.Bind("RQTCam_CameraPropSet", &CameraPropSet) &&
         library.Bind("RQTCam_DeviceIOCtrl", &DeviceIOCtrl);
}

void CameraModuleLibrary::Unload() {
  static_cast<CameraEntryPoints&>(*this) = CameraEntryPoints{};
  library_.reset();
}
