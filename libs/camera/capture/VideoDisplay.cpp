#include "libs/camera/capture/VideoDisplay.h"

#include "libs/camera/LastError.h"
#include "libs/camera/display/VideoWindow.h"
#include "platform/log/Log.h"

namespace {

constexpr uint32_t kNoMessageWindow = 0xFFFFFFFF;

// The message window of the settings, or 0 for none.
uint32_t MessageWindow(const DisplaySettings& display) {
  return display.messageWindow == kNoMessageWindow ? 0 : display.messageWindow;
}

int AttachFailed(CaptureStates::State& state, uint16_t code) {
  VideoDisplay::Detach(state);
  LastError::Set(code);
  return 0;
}

}  // namespace

int VideoDisplay::Attach(CaptureStates::State& state) {
  if (!state.preview) {
    LastError::Set(RQTCAM_ERR_NO_PREVIEW_STREAM);
    return 0;
  }
  const DisplaySettings& display = state.display;
  if (display.display == 0) return 1;
  if (state.windowAttached) Detach(state);
  if (!state.videoWindow) state.videoWindow = VideoWindow::Open();
  if (!state.videoWindow || display.ownerWindow == 0) return AttachFailed(state, RQTCAM_ERR_NO_VIDEO_WINDOW);
  // The message window hears of the video window's mouse and keys, as it would of its own.
  state.videoWindow->SetMessageDrain(MessageWindow(display));
  int32_t clientWidth = 0, clientHeight = 0;
  state.windowAttached = true;
  if (!state.videoWindow->SetOwner(display.ownerWindow, clientWidth, clientHeight)) {
    return AttachFailed(state, RQTCAM_ERR_WINDOW_OWNER);
  }
  // A child window keeps to its owner's area and clips its own children: nothing to ask for.
  const FrameInfo& video = state.preview->Info();
  if (state.placement.Place(display, clientWidth, clientHeight, video.width, video.height)) {
    const VideoPlacement::Rect& rect = state.placement.Window();
    if (!state.videoWindow->SetPosition(rect.x, rect.y, rect.width, rect.height)) {
      return AttachFailed(state, RQTCAM_ERR_WINDOW_PLACE);
    }
  }
  if (!state.videoWindow->SetVisible(true)) return AttachFailed(state, RQTCAM_ERR_WINDOW_VISIBLE);
  state.preview->ShowIn(state.videoWindow);
  CLOG(INFO) << "shows the video in window 0x" << std::hex << display.ownerWindow << std::dec << ", mode "
             << display.mode;
  return 1;
}

void VideoDisplay::Detach(CaptureStates::State& state) {
  if (!state.windowAttached) return;
  if (state.preview) state.preview->ShowIn(nullptr);
  int32_t width = 0, height = 0;
  state.videoWindow->SetVisible(false);
  state.videoWindow->SetOwner(0, width, height);
  state.windowAttached = false;
}

void VideoDisplay::Close(CaptureStates::State& state) {
  Detach(state);
  state.videoWindow.reset();
  state.placement = VideoPlacement();
}

bool VideoDisplay::SetVisible(CaptureStates::State& state, bool visible) {
  return !state.windowAttached || state.videoWindow->SetVisible(visible);
}

void VideoDisplay::NotifyEvents(CaptureStates::State& state) {
  const uint32_t window = MessageWindow(state.display);
  if (state.preview && window != 0) state.preview->NotifyEventsTo(window);
}
