#pragma once

#include <string>

class CommandPacket;
class ZLJsonPacket;

// The phone's session protocol (act 1, bytes 0x00-0x0F). The login commands are not built yet
// and log "not available"; the not-connected notice is what the dispatcher needs now.
// Reached through Singleton<ClientProtocolHandler>::Instance; runs on the packet worker.
class ClientProtocolHandler {
 public:
  void HandleJsonPacket(const ZLJsonPacket& packet);
  void HandleBytePacket(const CommandPacket& packet);

  // Tells a sender that is not the logged-in phone to log in (act 1 cmd 23, code 3), over TCP to
  // its port 7991 from the local address its packet came in on.
  void ReplyNotConnected(const std::string& peerIp, const std::string& localIp);
};
