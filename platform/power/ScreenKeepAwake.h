#pragma once

#include <atomic>
#include <mutex>

struct _XDisplay;

namespace platform {

// Keeps the screen saver and display power saving off while held, where Windows has
// SetThreadExecutionState with ES_DISPLAY_REQUIRED: XScreenSaverSuspend on a connection of its
// own, which the X server honours as long as that connection lives. Any thread.
class ScreenKeepAwake {
 public:
  ScreenKeepAwake() = default;
  ~ScreenKeepAwake();
  ScreenKeepAwake(const ScreenKeepAwake&) = delete;
  ScreenKeepAwake& operator=(const ScreenKeepAwake&) = delete;

  // Idempotent; false when there is no display or it lacks the screen saver extension.
  bool Hold();
  void Release();
  bool IsHeld() const { return held_; }

 private:
  std::mutex mutex_;
  _XDisplay* display_ = nullptr;
  std::atomic<bool> held_{false};
};

}  // namespace platform
