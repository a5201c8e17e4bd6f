#pragma once

#include <chrono>
#include <cstdint>

#include "core/net/Ipv4Address.h"
#include "phone/link/dispatch/StrangerPacketLog.h"
#include "phone/link/queue/ReceivedPacket.h"
#include "platform/log/LogRateLimit.h"

class CommandPacket;
class PhoneFeatureRegistry;
class ZLJsonPacket;

// The single entry of every phone command: logs the packet (the phone's commands, which may come in
// streams, at most once a second with the count of those left out: its byte commands, its JSON
// commands over TCP and its JSON datagrams, each cut short), lets only the logged-in
// phone through (login commands excepted), refuses other senders, and routes byte commands by their
// first byte and JSON commands by "act" to the feature that takes them in the registry. The sender is
// decided from the packet's address before anything of it is parsed: a text from anyone but the
// logged-in phone longer than kStrangerTextLimit is dropped unread, since the only commands a
// stranger may send (discovery, login, logout, information) are far shorter. Called on the packet
// worker thread; Sort on the command servers' I/O threads.
class ZLProtocolHandler {
 public:
  static constexpr int32_t kStrangerTextLimit = 4096;

  // The process-wide dispatcher, made on first use on the program's registry
  // (ProgramPhoneLink.cpp).
  static ZLProtocolHandler* Instance();

  explicit ZLProtocolHandler(const PhoneFeatureRegistry& registry);

  // The received-packet queue's lane for a packet, from its sender, type byte and length alone:
  // the logged-in phone's, the others', or none for a stranger's text that is too long. A
  // heartbeat of the logged-in phone counts here, as it comes in.
  PacketLane Sort(const ReceivedPacket& entry);

  // Always 0.
  int ProcessPacket(const CommandPacket& packet);
  // 0, or -1 when the sender was refused.
  int ProcessBytePacket(const CommandPacket& packet);
  int ProcessJsonPacket(const ZLJsonPacket& packet);

  // Act 10 cmds 0 to 2 (laser pen).
  void LaserPointerHandler(const ZLJsonPacket& packet);

 private:
  // A JSON text from `peer` that is not the logged-in phone's and too long to be read: logs the
  // drop (at a bounded rate) and returns true.
  bool DropsStrangersText(bool fromPhone, int32_t type, int32_t length, Ipv4Address peer);

  const PhoneFeatureRegistry& registry_;
  StrangerPacketLog strangerLog_;
  // The logged-in phone's byte commands, JSON commands over TCP and JSON datagrams, and the
  // commands dropped: a line a second each, with the count of those left out.
  platform::LogRateLimit phoneBytesLog_{1, std::chrono::seconds(1)};
  platform::LogRateLimit phoneTextLog_{1, std::chrono::seconds(1)};
  platform::LogRateLimit phoneDatagramTextLog_{1, std::chrono::seconds(1)};
  platform::LogRateLimit droppedBytesLog_{1, std::chrono::seconds(1)};
  platform::LogRateLimit unboundTextLog_{1, std::chrono::seconds(1)};
  platform::LogRateLimit laserLog_{1, std::chrono::seconds(1)};
};
