#pragma once

#include "companions/local/LocalCommandProtocolHandler.h"
#include "companions/local/LocalPacketQueue.h"
#include "companions/local/LocalTcpCommandServer.h"
#include "phone/link/network/LocalCommandPort.h"

// The local command server with its queue and workers, as the phone link starts and tells it
// (NetworkController::AttachLocalCommandPort). Made by start-up and kept for the life of the
// process; the workers answer through the server. Any thread.
class LocalCommandLink : public LocalCommandPort {
 public:
  // `port` 0 lets the system choose (tests).
  explicit LocalCommandLink(uint16_t port = LocalTcpCommandServer::kPort);
  ~LocalCommandLink() override;

  bool StartWorkers() override;
  bool StartServer() override;
  uint16_t ServerPort() const override { return port_; }
  std::size_t GetSessionCount() override;
  void NotifyStatusChanged() override;
  void SendStatusWithError(int errorCode) override;
  bool Response(int requestId, const std::string& json) override;

  LocalTcpCommandServer& Server() { return server_; }
  // Before the link starts the workers.
  void UseControls(LocalCommandProtocolHandler::Controls controls);

 private:
  const uint16_t port_;
  // In the order they are built (torn down in reverse).
  LocalPacketQueue queue_;
  LocalTcpCommandServer server_;
  LocalCommandProtocolHandler workers_;
};
