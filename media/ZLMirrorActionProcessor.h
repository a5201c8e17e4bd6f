#pragma once

class ZLJsonPacket;

// The PC screen sent to the phone (act 3). Not built yet: every operation logs "not available".
// Reached through Singleton<ZLMirrorActionProcessor>::Instance; any thread.
class ZLMirrorActionProcessor {
 public:
  void ProcessJsonPacket(const ZLJsonPacket& packet);
};
