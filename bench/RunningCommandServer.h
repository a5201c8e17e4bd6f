#pragma once

#include <string>
#include <thread>

#include "bench/BenchFolder.h"
#include "service/CommandServer.h"

// The service's command socket with its command thread, at a socket file in a fresh temporary folder.
class RunningCommandServer {
 public:
  RunningCommandServer() {
    server_.Listen();
    server_.CreateCommandQueue();
    server_.StartCommandProcessThread();
    loop_ = std::thread([this] { server_.EnqueueCommandPacket(); });
  }
  ~RunningCommandServer() {
    server_.Stop();
    loop_.join();
    server_.JoinCommandProcessThread();
  }
  CommandServer& server() { return server_; }
  const std::string& Path() const { return server_.Path(); }

  // A socket file name in a folder of this run.
  static std::string SocketPath(const char* name) {
    static const BenchFolder folder("corvane-service-bench");
    return (folder.Path() / name).string();
  }

 private:
  CommandServer server_{SocketPath("service.sock")};
  std::thread loop_;
};
