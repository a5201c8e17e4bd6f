#pragma once

#include "phone/dispatch/PhoneFeature.h"

// Full-screen magnification of the presenter tools. Not built yet: every operation logs "not available".
// Reached through Singleton<ScreenMagnifier>::Instance; any thread.
class ScreenMagnifier : public PhoneFeature {
 public:
  const char* Name() const override { return "magnifier"; }
  // Act 10 cmds 20 (start, "ratio"), 21 (zoom, "times" at "center_x", "center_y") and 22 (stop).
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override;
  void OnPhoneGone() override;

  void Start(float ratio);
  void Zoom(float ratio, int x, int y);
  void Stop();
  // Moves the magnified view by the phone's deltas; false when it did not move.
  bool MoveBy(int dx, int dy);
};
