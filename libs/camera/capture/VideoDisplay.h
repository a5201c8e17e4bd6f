#pragma once

#include "libs/camera/capture/CaptureStates.h"

// The preview's place on the host's screen: the video window in the owner window that the
// display settings name, and the window that hears of graph events. Used under CameraLock.
class VideoDisplay {
 public:
  // Shows the running preview in the owner window as the display settings say (with display off:
  // nothing, result 1). 0 with the last error set when the window cannot be made, placed or shown.
  static int Attach(CaptureStates::State& state);
  // Takes the video window out of its owner, hidden; the preview goes on without it.
  static void Detach(CaptureStates::State& state);
  // At the preview's stop, once its stream has ended: the video window goes.
  static void Close(CaptureStates::State& state);
  // Commands 5 and 6; true without an attached window.
  static bool SetVisible(CaptureStates::State& state, bool visible);
  // A message window set in the display settings hears of every graph event of the running preview.
  static void NotifyEvents(CaptureStates::State& state);
};
