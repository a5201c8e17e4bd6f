#pragma once

class ZLJsonPacket;

// Picture shows (act 9). Not built yet: every operation logs "not available".
// Reached through Singleton<ZLPictureShowHandler>::Instance; any thread.
class ZLPictureShowHandler {
 public:
  void ProcessJsonPacket(const ZLJsonPacket& packet);
};
