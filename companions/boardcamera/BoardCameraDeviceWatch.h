#pragma once

// Tells the board-camera controller when a device is plugged in or removed, through the
// device-notification library. One instance, made by start-up on the GUI thread.
class BoardCameraDeviceWatch {
 public:
  // Once, on the GUI thread: makes the controller there if needed, then registers the arrival and
  // removal callbacks. They run on the library's thread, where they only set the controller's
  // flags and queue its checks to the GUI thread.
  void RegisterDeviceChangeCallbacks();
};
