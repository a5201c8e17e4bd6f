#pragma once

class CommandPacket;
class ZLJsonPacket;

// Text and key input from the phone (act 2, bytes 0x90-0xBF). Not built yet: every operation logs "not available".
// Reached through Singleton<InputProtocolHandler>::Instance; any thread.
class InputProtocolHandler {
 public:
  int ProcessJsonPacket(const ZLJsonPacket& packet);
  int ProcessBytePacket(const CommandPacket& packet);
};
