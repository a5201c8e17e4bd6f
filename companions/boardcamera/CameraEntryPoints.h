#pragma once

#include "libs/camera/RQTCam.h"

// The 30 camera library entry points the camera utilities bind, in the order they are bound.
struct CameraEntryPoints {
  decltype(&RQTCam_GetVersion) GetVersion = nullptr;
  decltype(&RQTCam_GetLastErr) GetLastErr = nullptr;
  decltype(&RQTCam_GetLastErrMsg) GetLastErrMsg = nullptr;
  decltype(&RQTCam_Init) Init = nullptr;
  decltype(&RQTCam_Free) Free = nullptr;
  decltype(&RQTCam_GetDeviceList) GetDeviceList = nullptr;
  decltype(&RQTCam_OpenDevice) OpenDevice = nullptr;
  decltype(&RQTCam_CloseDevice) CloseDevice = nullptr;
  decltype(&RQTCam_GetDeviceHandle) GetDeviceHandle = nullptr;
  decltype(&RQTCam_GetResolutionList) GetResolutionList = nullptr;
  decltype(&RQTCam_SetResolution) SetResolution = nullptr;
  decltype(&RQTCam_AddVideoDataFilter) AddVideoDataFilter = nullptr;
  decltype(&RQTCam_CaptureControl) CaptureControl = nullptr;
  decltype(&RQTCam_SetFrameCaptureParam) SetFrameCaptureParam = nullptr;
  decltype(&RQTCam_GetFrame) GetFrame = nullptr;
  decltype(&RQTCam_ReleaseFrame) ReleaseFrame = nullptr;
  decltype(&RQTCam_SetDispParam) SetDispParam = nullptr;
  decltype(&RQTCam_SetCaptureParam) SetCaptureParam = nullptr;
  decltype(&RQTCam_CapturePhoto) CapturePhoto = nullptr;
  decltype(&RQTCam_SetRecordParam) SetRecordParam = nullptr;
  decltype(&RQTCam_GetAudioDeviceList) GetAudioDeviceList = nullptr;
  decltype(&RQTCam_SetAudioDevice) SetAudioDevice = nullptr;
  decltype(&RQTCam_GetSupportProperty) GetSupportProperty = nullptr;
  decltype(&RQTCam_VideoPropGetRange) VideoPropGetRange = nullptr;
  decltype(&RQTCam_VideoPropGet) VideoPropGet = nullptr;
  decltype(&RQTCam_VideoPropSet) VideoPropSet = nullptr;
  decltype(&RQTCam_CameraPropGetRange) CameraPropGetRange = nullptr;
  decltype(&RQTCam_CameraPropGet) CameraPropGet = nullptr;
  decltype(&RQTCam_CameraPropSet) CameraPropSet = nullptr;
  decltype(&RQTCam_DeviceIOCtrl) DeviceIOCtrl = nullptr;
};
