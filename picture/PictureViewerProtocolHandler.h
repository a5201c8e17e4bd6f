#pragma once

#include "phone/link/dispatch/PhoneFeature.h"

class CommandPacket;
class ZLJsonPacket;

// Remote control of the picture viewer (act 11, bytes 0xF4-0xF9). Not built yet: every operation logs "not available".
// Reached through Singleton<PictureViewerProtocolHandler>::Instance; any thread.
class PictureViewerProtocolHandler : public PhoneFeature {
 public:
  const char* Name() const override { return "picture viewer"; }
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override;
  void OnByteCommand(const CommandPacket& packet) override;
  // Empties the preview thumbnail cache.
  void OnPhoneGone() override;

  void ProcessJsonPacket(const ZLJsonPacket& packet);
  void ProcessBytePacket(const CommandPacket& packet);
};
