#pragma once

class ReceivedPacketQueue;

// The workers of the local command server's queue. Not built yet: every operation logs
// "not available". Owned by NetworkController; any thread.
class LocalCommandProtocolHandler {
 public:
  bool Start(ReceivedPacketQueue* queue, int threadCount);
  void NotifyStatusChanged();
  void SendStatusWithError(int errorCode);
};
