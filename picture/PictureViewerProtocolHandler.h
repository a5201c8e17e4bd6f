#pragma once

class CommandPacket;
class ZLJsonPacket;

// Remote control of the picture viewer (act 11, bytes 0xF4-0xF9). Not built yet: every operation logs "not available".
// Reached through Singleton<PictureViewerProtocolHandler>::Instance; any thread.
class PictureViewerProtocolHandler {
 public:
  void ProcessJsonPacket(const ZLJsonPacket& packet);
  void ProcessBytePacket(const CommandPacket& packet);
};
