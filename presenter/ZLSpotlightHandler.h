#pragma once

class ZLJsonPacket;

// The spotlight handler (act 8, act 10 cmds 10 and 11). Not built yet: every operation logs "not available".
// Reached through Singleton<ZLSpotlightHandler>::Instance; any thread.
class ZLSpotlightHandler {
 public:
  void ProcessJsonPacket(const ZLJsonPacket& packet);
};
