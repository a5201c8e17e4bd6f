#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "update/service/endpoints/EndpointLimits.h"
#include "update/service/endpoints/PeerAdmission.h"
#include "update/service/endpoints/RequestWorkers.h"
#include "update/service/endpoints/UptodateServerBase.h"
#include "update/service/endpoints/ZmtpConnection.h"

// The ZeroMQ endpoint on 127.0.0.1 at ListenPort of "VeskUpdate.ini" (39171 unless set), where
// applications' DEALER sockets connect as to a ROUTER. A peer sends two parts, the command and the
// payload; the answer goes back on the connection it came on. The endpoint accepts its connections
// itself and speaks ZMTP on them (ZmtpConnection), so that
// - the user of a connection is taken when it is accepted, while the service holds its socket,
//   and is kept with it: a request is served as the user of the connection it came on, never as
//   whoever holds a reused descriptor number or port later; a connection of a user the service
//   does not serve (ServedPeer), or whose peer closed before its user was known, is closed at once;
// - a multipart message is bounded as a whole while it arrives: one of more than kMaxMessageSize
//   bytes, however it is cut into parts, closes its connection;
// - connections are bounded by user and in all, idle and unfinished ones are closed, and a peer
//   that leaves its answers unread is read no further (EndpointLimits);
// - each connection's messages are handled one per turn, so one peer's flood waits behind the others;
// - a request runs on its user's request thread (RequestWorkers), one of each user's at a time:
//   while one runs, that user's connections are read no further, and the answer goes back to the
//   router thread to be written.
// The router thread owns the sockets: it accepts, reads, hands out the requests and writes the
// answers. Init and Stop run on the owner's thread; SendData on any.
class UptodateZMQServer : public UptodateServerBase {
 public:
  static constexpr int kDefaultPort = 39171;
  static constexpr int kPollMs = 1000;
  static constexpr size_t kMaxMessageSize = 1 << 20;
  // After running out of descriptors, the next accept waits this long; the waiting connections stay
  // in the backlog meanwhile.
  static constexpr int kAcceptBackoffMs = 500;

  // Without `workers` the requests run on the router thread itself.
  explicit UptodateZMQServer(DownloadThreads& downloads, const EndpointLimits& limits = EndpointLimits(),
                             RequestWorkers* workers = nullptr);
  ~UptodateZMQServer() override;

  // Starts the router thread; 0, or -1 when it cannot be woken for a stop.
  int Init();
  // Ends the router thread at once and closes every connection; a later Init starts anew. The
  // requests still running answer nobody.
  void Stop();
  // Queues the answer for the connection `identity` names; the router thread writes it. Any thread.
  bool SendData(const std::string& identity, const char* data, size_t length, const std::string& command) override;

  // ListenPort of section VeskUpdate of "VeskUpdate.ini": a decimal number from 1 to 65535, else
  // kDefaultPort.
  static int ReadZmqListenPort();

 private:
  using Clock = ZmtpConnection::Clock;

  bool InitRouter();
  void Router();
  // Accepts the connections waiting in the backlog, with their users.
  void AcceptWaiting(Clock::time_point now);
  void Admit(int fd, Clock::time_point now);
  // Hands out the next message of every connection that has one and whose user runs no request.
  void HandleOneMessageEach();
  // The connection's user runs a request: its messages wait.
  bool UserBusy(uid_t user);
  // Writes the answers the requests queued.
  void SendAnswers(Clock::time_point now);
  void WakeRouter();
  void Serve(const std::string& id, uid_t user, const std::vector<std::string>& parts);
  // Closes the connections that ended or expired.
  void CloseFinished(Clock::time_point now);
  void Close(std::map<std::string, std::unique_ptr<ZmtpConnection>>::iterator connection);

  const EndpointLimits limits;
  RequestWorkers* const workers;
  const std::string bindHost = "127.0.0.1";
  const int bindPort;
  int listenFd = -1;
  // Written by Stop to end the router thread's wait.
  int wakeFd = -1;
  // -1 never started or stopped, 1 running, 0 stop requested
  std::atomic<int> state{-1};
  std::thread routerThread;
  PeerAdmission admission;
  uint64_t nextId = 0;
  std::map<std::string, std::unique_ptr<ZmtpConnection>> connections;
  Clock::time_point acceptPausedUntil{};
  // Answers for the router thread to write: connection id and bytes.
  std::mutex answersMutex;
  std::vector<std::pair<std::string, std::string>> answers;
};
