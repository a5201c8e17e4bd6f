#pragma once

class ZLJsonPacket;

// File actions (act 5). Not built yet: every operation logs "not available".
// Reached through Singleton<ZLFileActionProcessor>::Instance; any thread.
class ZLFileActionProcessor {
 public:
  int ProcessJsonPacket(const ZLJsonPacket& packet);
};
