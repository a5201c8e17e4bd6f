#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "core/notify/VXINotificationObserver.h"
#include "media/FrameSlots.h"
#include "media/WorkerGenerations.h"

// Takes pictures of the primary screen while the PC screen is sent to the phone and keeps the
// newest one in its frame slots for the encoder, stretched to the stream's picture straight from
// the grab. Process-wide (GetInstance, never destroyed). One capture thread at a time, with its own
// X connection; Start, Stop and the notification come from the command thread or the thread that
// posts; the encoder thread reads the slots.
class ZLCaptureManager : public VXINotificationObserver {
 public:
  static ZLCaptureManager* GetInstance();

  // 1 when capture already runs (nothing else happens); otherwise starts the capture thread and
  // returns 0 at once.
  int Start();
  // Clears the run flag and returns 1 once the capture thread has ended.
  int Stop();
  void RefreshScreenSize();
  int16_t NextWriteSlot(int16_t previous) { return slots_.NextWriteSlot(previous); }
  void OnNotification(const std::string& name, void* object) override;

  FrameSlots& Slots() { return slots_; }
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }
  bool IsRunning() const { return run_; }
  bool IsAlive() const { return workers_.AnyAlive(); }
  // Capture threads started since the process began.
  int ThreadsStarted() const { return threadsStarted_; }
  // Keeps capture to plain XGetImage (tests of the fall-back).
  void UseSharedMemory(bool on) { sharedMemory_ = on; }
  // Off (benchmarks): no pause between pictures, and the next picture is taken once the encoder has
  // begun on the newest, so that none is taken for nothing. Set before Start.
  void SetPacing(bool on) { pacing_ = on; }

 private:
  ZLCaptureManager();
  void CaptureThread(uint64_t generation);
  // The capture cannot run: tell the user when the machine has no display adapter we know.
  void WarnAboutTheDriver();
  // Clears the run flag and waits for the capture threads started so far.
  void EndCapture();

  std::atomic<bool> run_{false};
  std::atomic<bool> sharedMemory_{true};
  std::atomic<bool> pacing_{true};
  std::atomic<int> threadsStarted_{0};
  std::atomic<int> screenWidth_{0};
  std::atomic<int> screenHeight_{0};
  WorkerGenerations workers_;
  FrameSlots slots_;
};
