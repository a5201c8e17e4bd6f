#pragma once

#include "phone/link/dispatch/PhoneFeature.h"

class ZLJsonPacket;

// Picture shows (act 9). Not built yet: every operation logs "not available".
// Reached through Singleton<ZLPictureShowHandler>::Instance; any thread.
class ZLPictureShowHandler : public PhoneFeature {
 public:
  const char* Name() const override { return "picture show"; }
  // Act 9, and the picture-show pen bytes 0xF1 (down), 0xF2 (move), 0xF3 (up) with a big-endian
  // 16-bit x and y.
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override;
  void OnByteCommand(const CommandPacket& packet) override;

  void ProcessJsonPacket(const ZLJsonPacket& packet);
};
