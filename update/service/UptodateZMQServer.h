#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <map>
#include <thread>
#include <vector>

#include "update/service/UptodateServerBase.h"
#include "update/service/ZmtpPeer.h"

// The ZeroMQ endpoint on 127.0.0.1 at ListenPort of "VeskUpdate.ini" (39171 unless set), where
// applications' DEALER sockets connect as to a ROUTER. A peer sends two parts, the command and the
// payload; the answer goes back on the connection it came on. The connections are read as raw
// bytes (a ZMQ_STREAM socket, the protocol spoken by ZmtpPeer), so that a multipart message is
// bounded as a whole while it arrives: one of more than kMaxMessageSize bytes, however it is cut
// into parts, closes its connection. A connection of a user the service does not serve (ServedPeer)
// is closed as soon as it is made. The router thread owns the socket: it receives, runs the
// handlers and sends their answers. Init and Stop run on the owner's thread.
class UptodateZMQServer : public UptodateServerBase {
 public:
  static constexpr int kDefaultPort = 39171;
  static constexpr int kPollMs = 5000;
  static constexpr size_t kMaxMessageSize = 1 << 20;
  // Chunks of raw bytes libzmq may hold per connection while a handler runs (of up to 8 KiB each).
  static constexpr int kReceiveChunks = 64;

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
  struct Peer {
    explicit Peer(uid_t user) : user(user), protocol(kMaxMessageSize) {}
    uid_t user;
    ZmtpPeer protocol;
  };

  bool InitRouter();
  void Router();
  // Takes one notification off the socket: a connection made or gone, or bytes of one.
  void ReceiveChunk();
  void OnConnection(const std::string& id, int fd);
  void OnBytes(const std::string& id, const std::string& bytes);
  void Serve(const std::string& id, uid_t user, const std::vector<std::string>& parts);
  // Sends raw bytes on connection `id`; empty bytes close it.
  bool SendRaw(const std::string& id, const std::string& bytes);
  void Drop(const std::string& id, const std::string& why);

  std::string bindHost = "127.0.0.1";
  const int bindPort;
  void* context = nullptr;
  void* router = nullptr;
  // -1 never started or stopped, 1 running, 0 stop requested
  std::atomic<int> state{-1};
  std::thread routerThread;
  std::map<std::string, Peer> peers;
};
