#pragma once

class ZLJsonPacket;

// Slide commands relayed to the whiteboard program (act 4 cmds 9, 10, 11, 19, 41, 44, 45). Not built yet: every operation logs "not available".
// Reached through Singleton<VNSlideProtocolHandler>::Instance; any thread.
class VNSlideProtocolHandler {
 public:
  void HandleJsonPacket(const ZLJsonPacket& packet);
};
