#pragma once

class ZLJsonPacket;

// File transfer requests (act 12). Not built yet: every operation logs "not available".
// Reached through FileTransferProtocolHandler::GetInstance; any thread.
class FileTransferProtocolHandler {
 public:
  static FileTransferProtocolHandler* GetInstance();

  void ProcessJsonPacket(const ZLJsonPacket& packet);
};
