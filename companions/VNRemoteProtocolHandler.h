#pragma once

#include "phone/link/dispatch/PhoneFeature.h"

class ZLJsonPacket;

// Remote commands to the whiteboard program (act 15). Not built yet: every operation logs "not available".
// Reached through Singleton<VNRemoteProtocolHandler>::Instance; any thread.
class VNRemoteProtocolHandler : public PhoneFeature {
 public:
  const char* Name() const override { return "whiteboard remote"; }
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override;

  void ProcessCommand(const ZLJsonPacket& packet);
};
