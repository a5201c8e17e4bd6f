#pragma once

class CommandPacket;
class ZLJsonPacket;

// Screen annotation settings (act 6) and the annotation pen bytes (0xD0-0xEF). Not built yet: every operation logs "not available".
// Reached through Singleton<AnnotationProtocolHandler>::Instance; any thread.
class AnnotationProtocolHandler {
 public:
  void HandleJsonPacket(const ZLJsonPacket& packet);
  void HandleBytePacket(const CommandPacket& packet);
};
