#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "phone/link/dispatch/PhoneFeature.h"
#include "platform/geometry/Rect.h"

class MagnificationApi;

// Full-screen magnification: keeps the zoom state, turns a zoom centre in 0..65535 units into the
// visible part of the screen and runs every magnification call on a worker thread of its own,
// waiting for each. Reached through Singleton<ScreenMagnifier>::Instance; any thread, one call at a
// time under its lock.
class ScreenMagnifier : public PhoneFeature {
 public:
  // The program's magnification library.
  ScreenMagnifier();
  explicit ScreenMagnifier(MagnificationApi* api);
  ~ScreenMagnifier() override;

  const char* Name() const override { return "magnifier"; }
  // Act 10 cmds 20 (start, "ratio"), 21 (zoom, "times" at "center_x", "center_y") and 22 (stop).
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override;
  void OnPhoneGone() override;

  // Switches magnification on if it is off, then zooms to `ratio` at the screen's centre; whether
  // it is on.
  bool Start(float ratio);
  // A new factor (at least 1, finite) and centre; false when refused, unchanged or not applied.
  bool Zoom(float ratio, int x, int y);
  void Stop();
  // Pans the enlarged view by a drag of (dx, dy) screen pixels; whether the transform was applied.
  bool MoveBy(int dx, int dy);

 private:
  // The worker thread and the queue of its calls.
  struct Impl;

  bool RunOnWorker(const std::function<bool()>& call);
  void UpdateViewport();
  bool ApplyTransform();

  MagnificationApi* const api_;
  std::recursive_mutex lock_;
  bool on_ = false;
  float ratio_ = 1.0f;
  RECT viewport_{};
  int centerX_ = 0;
  int centerY_ = 0;
  std::unique_ptr<Impl> impl_;
};
