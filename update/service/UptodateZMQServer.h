#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "update/service/UptodateServerBase.h"

// The ZeroMQ endpoint: a ROUTER socket on 127.0.0.1 at ListenPort of "VeskUpdate.ini" (39171
// unless set). A peer sends two parts, the command and the payload; the ROUTER puts the peer's
// identity before them and the answer goes back to that identity. A message is served only when
// the connection it came on belongs to a served user (ServedPeer); messages over 1 MiB close their
// connection. The router thread owns the socket: it receives, runs the handlers and sends their
// answers. Init and Stop run on the owner's thread.
class UptodateZMQServer : public UptodateServerBase {
 public:
  static constexpr int kDefaultPort = 39171;
  static constexpr int kPollMs = 5000;
  static constexpr int64_t kMaxMessageSize = 1 << 20;

  explicit UptodateZMQServer(DownloadThreads& downloads);
  ~UptodateZMQServer() override;

  // Starts the router thread; 0, or -1 when no ZeroMQ context can be made.
  int Init();
  // Ends the router thread at once (its poll is interrupted), closes the socket and ends the
  // context; a later Init makes a new one.
  void Stop();
  bool SendData(const std::string& identity, const char* data, size_t length, const std::string& command) override;

  // ListenPort of section VeskUpdate of "VeskUpdate.ini": a decimal number from 1 to 65535, else
  // kDefaultPort.
  static int ReadZmqListenPort();

 private:
  bool InitRouter();
  void Router();
  // Takes one whole message off the socket: its first three parts are kept, the rest drained.
  void ReceiveMessage();

  std::string bindHost = "127.0.0.1";
  const int bindPort;
  void* context = nullptr;
  void* router = nullptr;
  // -1 never started or stopped, 1 running, 0 stop requested
  std::atomic<int> state{-1};
  std::thread routerThread;
};
