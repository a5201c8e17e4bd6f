#pragma once

#include "phone/dispatch/PhoneFeature.h"

class ZLJsonPacket;

// The spotlight handler (act 8, act 10 cmds 10 and 11). Not built yet: every operation logs "not available".
// Reached through Singleton<ZLSpotlightHandler>::Instance; any thread.
class ZLSpotlightHandler : public PhoneFeature {
 public:
  const char* Name() const override { return "spotlight"; }
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override;
  // Closes the spotlight.
  void OnPhoneGone() override;

  void ProcessJsonPacket(const ZLJsonPacket& packet);
};
