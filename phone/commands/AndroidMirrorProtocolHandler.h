#pragma once

class ZLJsonPacket;

// Android phone mirroring (act 14). Not built yet: every operation logs "not available".
// Reached through Singleton<AndroidMirrorProtocolHandler>::Instance; any thread.
class AndroidMirrorProtocolHandler {
 public:
  void HandleJsonPacket(const ZLJsonPacket& packet);
  void Stop();
};
