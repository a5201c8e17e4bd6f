#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/net/ConnectionLimitedServer.h"

class LocalPacketQueue;
class LocalTcpCommandSession;
struct LocalCommandPacket;

// The local command server on 127.0.0.1:7996 for a program of the maker on this PC: accepts
// sessions of the same user (or root), feeds their frames into the local packet queue and sends
// replies to every session. Accepts and reads run on the server's own I/O threads; Response may
// be called from any thread (it holds the session mutex while it writes).
class LocalTcpCommandServer {
 public:
  static constexpr uint16_t kPort = 7996;

  LocalTcpCommandServer();
  ~LocalTcpCommandServer();

  LocalTcpCommandServer(const LocalTcpCommandServer&) = delete;
  LocalTcpCommandServer& operator=(const LocalTcpCommandServer&) = delete;

  // Starts the threads and listens on 127.0.0.1:`port`. False, with the start error logged, when
  // the port cannot be opened; called again then, it tries the port anew on the threads already
  // started.
  bool Init(LocalPacketQueue* queue, int threadCount, uint16_t port = kPort);
  // The port listened on (useful when Init was given port 0).
  uint16_t LocalPort() const;

  // One frame to every session; false when there is none or a write failed.
  bool Response(int id, const std::string& data);
  std::size_t GetSessionCount();

  void AddSession(const std::shared_ptr<LocalTcpCommandSession>& session);
  void RemoveSession(const std::shared_ptr<LocalTcpCommandSession>& session);
  // Blocks while the queue is full; false once the queue has stopped.
  bool PushPacket(LocalCommandPacket packet);

 private:
  LocalPacketQueue* queue_ = nullptr;
  std::mutex sessionMutex_;
  std::map<const LocalTcpCommandSession*, std::shared_ptr<LocalTcpCommandSession>> sessions_;
  // Last: its connections go before what they use.
  ConnectionLimitedServer server_;
};
