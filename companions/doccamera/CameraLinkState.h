#pragma once

#include <atomic>
#include <mutex>

#include "companions/doccamera/VeskCameraProtocolHandler.h"

// What the document-camera link knows of the program at its end: whether handing pictures over is
// possible, and whether a change of that is still to be told. The mutex orders the changes and
// their emission; the flags are atomic so that they can be tested without it.
struct CameraLinkState {
  explicit CameraLinkState(VeskCameraController* controller) : handler(controller) {}

  std::mutex mutex;
  std::atomic<bool> enabled{false};
  std::atomic<bool> pending{false};  // a change not yet emitted
  VeskCameraProtocolHandler handler;
};
