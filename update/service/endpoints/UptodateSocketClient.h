#pragma once

#include <memory>
#include <string>

#include "update/service/endpoints/UptodateClientBase.h"

namespace SocketNamespace {
class ClientSocket;
}

// The client by which this service, as a lower update service, talks to an upper one over the
// socket transport: plain TCP on the LAN, reconnected every 5 s while it is down. Its callbacks
// run on the transport's client thread; Init, SendBytes and the destructor on the cycle's thread.
class UptodateSocketClient : public UptodateClientBase {
 public:
  explicit UptodateSocketClient(std::string configFilePath);
  ~UptodateSocketClient() override;

  // Starts connecting to upperIp:upperPort; false when either is not set.
  bool Init() override;
  bool SendBytes(const char* data, size_t length, const std::string& commandId) override;
  void OnConnected();
  void OnDisconnected();
  void OnReceived(const std::string& package);

 private:
  std::unique_ptr<SocketNamespace::ClientSocket> client;
};
