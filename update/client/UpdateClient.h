#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "libs/socket/BufBuilder.h"
#include "update/client/UpdateClientImp.h"

namespace SocketNamespace {
class ClientSocket;
}

// A context of the update client library: one client connection to the update service that carries
// the context's requests and their answers. A connection the service closed (it restarts after its
// own update) is made again, and checked again, by the next request. The socket's callbacks run on the process's client
// thread (the timeout on the socket's timer thread) and reach the context through a relay; the
// destructor stops the socket and then detaches the relay, which waits for a callback that is still
// running (a stream that closed by itself may still be in its disconnected callback), so no
// callback runs on a context that is going away.
class UpdateClient : public UpdateClientImp {
 public:
  UpdateClient();
  ~UpdateClient() override;
  UpdateClient(const UpdateClient&) = delete;
  UpdateClient& operator=(const UpdateClient&) = delete;

  // Connects within a second. On a loopback address the listener must belong to root or to this
  // user: while the service is down anyone may listen on its port and answer with a path.
  bool Init(const std::string& appKey, const std::string& ip, int port) override;
  bool Close() override;
  bool SendData(const char* data, size_t length, const char* command) override;

 private:
  enum State { kInitial = 0, kConnected = 1, kDisconnected = 2 };

  // What the socket's callbacks hold: the context while it lives, null after.
  struct Relay {
    std::mutex mutex;
    UpdateClient* client = nullptr;
  };

  // A socket callback that runs `handler` under the relay's lock while the context lives.
  template <class Result, class... Args>
  auto Relayed(Result (UpdateClient::*handler)(Args...));

  // Connects (again) to the address of Init, within a second, to a trusted listener only.
  bool Connect();
  bool ListenerTrusted();
  void SetState(State state);
  void OnConnected();
  void OnDisconnected();
  void OnTimeout();
  bool OnSending(const SocketNamespace::SocketBufferPtr& buffer);
  void OnSendFailed(int code, const SocketNamespace::SocketBufferPtr& buffer);
  void OnSent(const SocketNamespace::SocketBufferPtr& buffer);
  void OnReceived(const SocketNamespace::SocketBufferPtr& package);

  std::string ip_;
  uint16_t port_ = 0;
  std::mutex stateMutex_;
  std::condition_variable stateChanged_;
  State state_ = kInitial;
  bool verified_ = false;  // the connected listener passed ListenerTrusted
  std::shared_ptr<Relay> relay_;
  std::unique_ptr<SocketNamespace::ClientSocket> socket_;
};
