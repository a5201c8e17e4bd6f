#pragma once

#include "phone/dispatch/PhoneFeature.h"

// The screen mask of the presenter tools. Not built yet: every operation logs "not available".
// Reached through Singleton<MaskWindowController>::Instance; any thread.
class MaskWindowController : public PhoneFeature {
 public:
  const char* Name() const override { return "screen mask"; }
  // Act 10 cmd 23: "status" true closes the mask, false shows it.
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override;

  void ShowMaskWindow();
  void CloseMaskWindow();
};
