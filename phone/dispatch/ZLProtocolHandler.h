#pragma once

#include <memory>

#include "phone/dispatch/ProtocolTargets.h"
#include "phone/dispatch/StrangerPacketLog.h"

class CommandPacket;
class ZLJsonPacket;

// The single entry of every phone command: logs the packet, lets only the logged-in phone through
// (login commands excepted), refuses other senders, and routes byte commands by their first byte
// and JSON commands by "act". Called on the packet worker thread; the targets may be replaced from
// any thread, a dispatch in progress finishing with the ones it started with.
class ZLProtocolHandler {
 public:
  // The process-wide dispatcher, made on first use with FeatureTargets.
  static ZLProtocolHandler* Instance();

  explicit ZLProtocolHandler(ProtocolTargets targets);

  // Lets a host that has no feature handlers (a test host) dispatch to its own.
  void ReplaceTargets(ProtocolTargets targets);

  // Always 0.
  int ProcessPacket(const CommandPacket& packet);
  // 0, or -1 when the sender was refused.
  int ProcessBytePacket(const CommandPacket& packet);
  int ProcessJsonPacket(const ZLJsonPacket& packet);

  // Act 10 cmds 0 to 2 (laser pen).
  void LaserPointerHandler(const ZLJsonPacket& packet);

 private:
  std::shared_ptr<const ProtocolTargets> Targets() const;

  std::shared_ptr<const ProtocolTargets> targets_;
  StrangerPacketLog strangerLog_;
};
