#pragma once

#include "phone/dispatch/PhoneFeature.h"

// The laser pen of the presenter tools. Not built yet: every operation logs "not available".
// Reached through Singleton<LaserPenController>::Instance; any thread.
class LaserPenController : public PhoneFeature {
 public:
  const char* Name() const override { return "laser pen"; }
  // Act 10 cmds 0 (open), 1 (cursor) and 2 (close), with "cursor".
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override;
  void OnPhoneGone() override;

  void OpenLaserPen(int cursor);
  void SetCursor(int cursor);
  void CloseLaserPen();
};
