#pragma once

// Tells the board-camera controller when a camera is plugged in or removed. Not built yet: every
// operation logs "not available". One instance, made by start-up on the main thread.
class BoardCameraDeviceWatch {
 public:
  void RegisterDeviceChangeCallbacks();
};
