#pragma once

class ZLJsonPacket;

// Remote commands to the whiteboard program (act 15). Not built yet: every operation logs "not available".
// Reached through Singleton<VNRemoteProtocolHandler>::Instance; any thread.
class VNRemoteProtocolHandler {
 public:
  void ProcessCommand(const ZLJsonPacket& packet);
};
