// The video window's exports: the display settings, moving the video, its offset.

#include <mutex>

#include "libs/camera/CameraLock.h"
#include "libs/camera/LastError.h"
#include "libs/camera/RQTCam.h"
#include "libs/camera/capture/CaptureStates.h"
#include "libs/camera/capture/VideoDisplay.h"
#include "libs/camera/display/VideoWindow.h"
#include "platform/log/Log.h"

namespace {

using DisplayStatus = CaptureStates::Status;

bool ValidDisplay(const DisplaySettings& settings) {
  return settings.ownerWindow != 0 && settings.display < 2 && settings.mode < 4;
}

bool MovesInMode2(const CaptureStates::State& state) {
  return state.display.display != 0 && state.display.mode == 2 && state.windowAttached;
}

}  // namespace

int RQTCam_SetDispParam(const DeviceRecord* device, const DisplaySettings* settings) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  CaptureStates::State* state = CaptureStates::Instance().Find(device);
  if (state == nullptr) return LastError::Fail(RQTCAM_ERR_NO_CAPTURE_STATE);
  if (state->status != DisplayStatus::Idle && state->status != DisplayStatus::Previewing) {
    return LastError::Fail(RQTCAM_ERR_CAPTURE_BUSY);
  }
  // Refused before the preview is touched, which goes on as it was.
  if (settings == nullptr) return LastError::Fail(RQTCAM_ERR_BAD_ARGUMENT);
  const bool previewing = state->status == DisplayStatus::Previewing;
  if (ValidDisplay(*settings)) {
    state->display = *settings;
  } else {
    CLOG(WARNING) << "display settings refused: owner 0x" << std::hex << settings->ownerWindow << std::dec
                  << ", display " << settings->display << ", mode " << settings->mode;
    state->display = DisplaySettings{};
    LastError::Set(RQTCAM_ERR_OUT_OF_RANGE);
    if (settings->display != 0) {
      // The display is off now: a preview that showed in a window goes on without it.
      VideoDisplay::Detach(*state);
      return 0;
    }
  }
  if (!previewing) return 1;
  VideoDisplay::Detach(*state);
  return VideoDisplay::Attach(*state);
}

int RQTCam_VideoWinMove(const DeviceRecord* device, uint16_t direction, int32_t pixels) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  if (direction >= 4) return LastError::Fail(RQTCAM_ERR_BAD_ARGUMENT);
  CaptureStates::State* state = CaptureStates::Instance().Find(device);
  if (state == nullptr) return LastError::Fail(RQTCAM_ERR_NO_CAPTURE_STATE);
  if (state->status != DisplayStatus::Previewing) return LastError::Fail(RQTCAM_ERR_NOT_RUNNING);
  if (!MovesInMode2(*state)) return 0;
  state->placement.Move(direction, pixels);
  const VideoPlacement::Rect& rect = state->placement.Window();
  if (!state->videoWindow->SetPosition(rect.x, rect.y, rect.width, rect.height)) {
    return LastError::Fail(RQTCAM_ERR_WINDOW_MOVE);
  }
  return 1;
}

int RQTCam_GetVideoWinOffset(const DeviceRecord* device, int32_t* x, int32_t* y) {
  std::lock_guard<std::recursive_mutex> lock(CameraLock::Global());
  if (x == nullptr || y == nullptr) return LastError::Fail(RQTCAM_ERR_BAD_ARGUMENT);
  *x = 0;
  *y = 0;
  CaptureStates::State* state = CaptureStates::Instance().Find(device);
  if (state == nullptr) return LastError::Fail(RQTCAM_ERR_NO_CAPTURE_STATE);
  if (state->status != DisplayStatus::Previewing) return LastError::Fail(RQTCAM_ERR_NOT_RUNNING);
  if (MovesInMode2(*state)) {
    *x = state->placement.OffsetX();
    *y = state->placement.OffsetY();
  }
  return 1;
}
