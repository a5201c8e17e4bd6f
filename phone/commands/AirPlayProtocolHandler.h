#pragma once

class ZLJsonPacket;

// AirPlay for iOS phones (act 13). Not built yet: every operation logs "not available".
// Reached through Singleton<AirPlayProtocolHandler>::Instance; any thread.
class AirPlayProtocolHandler {
 public:
  void HandleJsonPacket(const ZLJsonPacket& packet);
};
