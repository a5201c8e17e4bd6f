#pragma once

#include "phone/dispatch/PhoneFeature.h"

class ZLJsonPacket;

// The PC screen sent to the phone (act 3). Not built yet: every operation logs "not available".
// Reached through Singleton<ZLMirrorActionProcessor>::Instance; any thread.
class ZLMirrorActionProcessor : public PhoneFeature {
 public:
  const char* Name() const override { return "screen mirror"; }
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override;

  void ProcessJsonPacket(const ZLJsonPacket& packet);
};
