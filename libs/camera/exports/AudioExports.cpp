// The audio inputs that recordings take their sound from, and the choice of one per camera.

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "libs/camera/CameraLock.h"
#include "libs/camera/LastError.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/RecordText.h"
#include "libs/camera/capture/CaptureStates.h"
#include "libs/camera/devices/ActiveBackend.h"
#include "platform/log/Log.h"

uint16_t RQTCam_GetAudioDeviceList(DeviceRecord* list, uint16_t capacity) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  if (list == nullptr || capacity == 0) {
    LastError::Set(RQTCAM_ERR_BAD_ARGUMENT);
    return 0;
  }
  uint16_t count = 0;
  for (const std::string& name : ActiveBackend::Get().AudioInputs()) {
    if (count == capacity) {
      LastError::Set(RQTCAM_ERR_LIST_FULL);
      break;
    }
    DeviceRecord& record = list[count++];
    std::memset(&record, 0, sizeof record);
    RecordText::Write(name, record.friendlyName);
  }
  return count;
}

int RQTCam_SetAudioDevice(const DeviceRecord* device, const DeviceRecord* audio) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  const std::vector<std::string> inputs = ActiveBackend::Get().AudioInputs();
  std::string chosen;
  for (const std::string& name : inputs) {
    if (audio == nullptr || name == RecordText::Read(audio->friendlyName)) {
      chosen = name;
      break;
    }
  }
  if (chosen.empty()) {
    CLOG(WARNING) << "no such audio input";
    return 0;
  }
  CaptureStates::State* state =
      device == nullptr ? nullptr : CaptureStates::Instance().Find(RecordText::Read(device->devicePath));
  if (state == nullptr) {
    LastError::Set(RQTCAM_ERR_AUDIO_NO_STATE);
    return 0;
  }
  state->audioInput = chosen;
  CLOG(INFO) << "recordings of camera " << state->deviceNumber << " take their sound from " << chosen;
  // A running capture keeps the sound it started with; the input serves the next one.
  LastError::Set(state->status == CaptureStates::Status::Idle ? RQTCAM_ERR_AUDIO_FOR_NEXT : RQTCAM_OK);
  return 1;
}
