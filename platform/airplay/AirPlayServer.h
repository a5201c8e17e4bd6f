#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/airplay/SenderOperations.h"

namespace airplaylib {

// The receiver server behind the library's handle: the sender's control endpoint on 127.0.0.1
// (CORVANE_AIRPLAY_SENDER_PORT) and one thread per sender connection, which reads frames and runs
// them. The program calls Start, CloseConnection and Stop from any thread.
class AirPlayServer {
 public:
  static constexpr int kMaxConnections = 8;

  AirPlayServer(const AirPlayServerConfig& config, const SenderOperations::Callbacks& callbacks, int value0,
                int value1, int value2);
  ~AirPlayServer();

  AirPlayServer(const AirPlayServer&) = delete;
  AirPlayServer& operator=(const AirPlayServer&) = delete;

  // 0 when running afterwards (also without an endpoint); -1 when the endpoint cannot be opened.
  int Start();
  void CloseConnection(const char* name);
  // Closes the endpoint and every connection and waits for their threads.
  void Stop();

 private:
  struct Connection {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> done{false};
  };

  void AcceptLoop();
  void Serve(Connection& connection);
  // Joins the threads of connections that ended; with `all`, ends and joins every one.
  void Reap(bool all);

  SenderOperations operations_;
  std::mutex mutex_;
  int listener_ = -1;
  std::atomic<bool> running_{false};
  std::thread acceptThread_;
  std::list<std::unique_ptr<Connection>> connections_;
};

}  // namespace airplaylib
