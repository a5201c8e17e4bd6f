#pragma once

#include "phone/link/dispatch/StrangerPacketLog.h"

class CommandPacket;
class PhoneFeatureRegistry;
class ZLJsonPacket;

// The single entry of every phone command: logs the packet, lets only the logged-in phone through
// (login commands excepted), refuses other senders, and routes byte commands by their first byte
// and JSON commands by "act" to the feature that takes them in the registry. Called on the packet
// worker thread.
class ZLProtocolHandler {
 public:
  // The process-wide dispatcher, made on first use on the program's registry
  // (ProgramPhoneLink.cpp).
  static ZLProtocolHandler* Instance();

  explicit ZLProtocolHandler(const PhoneFeatureRegistry& registry);

  // Always 0.
  int ProcessPacket(const CommandPacket& packet);
  // 0, or -1 when the sender was refused.
  int ProcessBytePacket(const CommandPacket& packet);
  int ProcessJsonPacket(const ZLJsonPacket& packet);

  // Act 10 cmds 0 to 2 (laser pen).
  void LaserPointerHandler(const ZLJsonPacket& packet);

 private:
  const PhoneFeatureRegistry& registry_;
  StrangerPacketLog strangerLog_;
};
