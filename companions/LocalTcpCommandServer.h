#pragma once

#include <string>

class ReceivedPacketQueue;

// The local command server on 127.0.0.1:7996 for the maker's local programs. Not built yet: every
// operation logs "not available". Owned by NetworkController; any thread.
class LocalTcpCommandServer {
 public:
  bool Init(ReceivedPacketQueue* queue, int threadCount);
  // The name the local peer announced; empty while not available.
  std::string GetPeerName();
  bool Response(int requestId, const std::string& json);
};
