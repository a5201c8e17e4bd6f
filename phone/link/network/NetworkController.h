#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/net/Ipv4Address.h"
#include "phone/link/network/SpareReplySocket.h"
#include "phone/link/queue/PacketWorkerPool.h"
#include "phone/link/queue/ReceivedPacketQueue.h"
#include "phone/link/server/ClientTcpCommandServer.h"
#include "phone/link/server/ClientUdpCommandServer.h"
#include "platform/log/LogRateLimit.h"

class LocalCommandPort;

// The phone link's network machinery: the received-packet queue and its workers, the phone's
// command servers, the file transfer and local command servers that start-up attaches, and every
// sender to the phone and to the elevated service. Reached through
// Singleton<NetworkController>::Instance; the attach calls and Init run once on the start-up
// thread, the senders may be called from any thread at the same time.
class NetworkController {
 public:
  // A send that cannot connect within this time fails: a phone that has gone must not hold the
  // packet worker (and with it every later command and the heartbeat) for minutes.
  static constexpr std::chrono::milliseconds kConnectTimeout{3000};
  static constexpr std::chrono::milliseconds kWriteTimeout{3000};
  // Connections to the phone opened a second, at most, while carrying out commands that came in
  // datagrams (DatagramScope): anyone may write the phone's address on a datagram, and each answer
  // is a connection and a log line. Those beyond are not sent, with a log line a second.
  static constexpr int kDatagramConnectionsPerSecond = 20;

  NetworkController();
  ~NetworkController();
  // The command server's limits of every controller made afterwards: the defaults, unless a test
  // host changed them before.
  static void SetCommandLimitsForTesting(const CommandConnectionLimits& limits);

  NetworkController(const NetworkController&) = delete;
  NetworkController& operator=(const NetworkController&) = delete;

  // What Init starts besides the phone's own servers: the file transfer server (a start call,
  // and the port it listens on) and the local command server. Either may be left out.
  void AttachFileServer(std::function<bool()> start, uint16_t port);
  void AttachLocalCommandPort(LocalCommandPort* port);
  // Which of the command server's connections outlive its idle limit (the logged-in phone's).
  // Before Init.
  void SetIdleExemption(ClientTcpCommandServer::IdleExemption exemption);

  // Starts everything, stopping at the first part that fails; what was started keeps running.
  // Called again after a failure (another program held a port), it goes on with the part that
  // failed.
  bool Init(int sendThreads);
  // The port of the part the last Init stopped at; 0 once everything listens.
  uint16_t UnopenedPort() const { return unopenedPort_; }
  // The send service, the phone's workers and its two command servers only: for hosts that run
  // the phone link without the file transfer and local command servers.
  bool InitPhoneLink(int sendThreads);
  // Init's first step: the threads on which asynchronous sends complete.
  void StartSendService(int threads);
  // At the program's end: the phone's commands are carried out no more (the one under way is
  // finished first, the waiting ones dropped); the servers and the senders stay.
  void StopPhoneWorkers();

  // The senders: to `destination`:`port`, from `local` (unspecified: any of this machine's).
  bool SendTcpJsonCommand(Ipv4Address destination, uint16_t port, const std::string& json, Ipv4Address local);
  bool AsynSendTcpJsonCommand(Ipv4Address destination, uint16_t port, const std::string& json, Ipv4Address local);
  bool SendUdpByteCommand(Ipv4Address destination, uint16_t port, const uint8_t* bytes, uint16_t count,
                          Ipv4Address local);
  bool SendUdpJsonCommand(Ipv4Address destination, uint16_t port, const std::string& json, Ipv4Address local);

  bool SendTcpCommand(Ipv4Address destination, uint16_t port, uint8_t type, const uint8_t* bytes, std::size_t count,
                      Ipv4Address local);
  bool AsynSendTcpCommand(Ipv4Address destination, uint16_t port, uint8_t type, const std::string& text,
                          Ipv4Address local);
  bool SendUdpCommand(Ipv4Address destination, uint16_t port, uint8_t type, const uint8_t* bytes, std::size_t count,
                      Ipv4Address local);

  // The number of connected local command peers.
  std::size_t GetLocalCommandSessionCount();
  void NotifyLocalStatusChanged();
  void NotifyLocalStatusError();
  bool RespondLocalCommand(int requestId, const std::string& json);

 private:
  // The send service: the I/O service and the threads on which asynchronous sends complete.
  struct Impl;
  // An asynchronous send whose connect is under way: its socket, frame and login session.
  struct PendingSend;

  // Completion of an asynchronous connect, on a send thread: writes the frame unless the login
  // session changed since the send was asked for.
  void HandleTcpConnect(PendingSend& send);
  void StopSendService();
  // False, with a log line a second at most, when a datagram's command has opened its share of
  // connections this second; true outside a datagram's command.
  bool MayConnect();

  // Members in the order they are built (torn down in reverse).
  ReceivedPacketQueue phoneQueue_;
  ClientTcpCommandServer tcpServer_;
  ClientUdpCommandServer udpServer_;
  PacketWorkerPool phoneWorkers_;
  std::function<bool()> startFileServer_;
  uint16_t fileServerPort_ = 0;
  std::atomic<LocalCommandPort*> localPort_{nullptr};
  SpareReplySocket spareReplySocket_;
  platform::LogRateLimit datagramConnections_{kDatagramConnectionsPerSecond, std::chrono::seconds(1)};
  platform::LogRateLimit datagramConnectionsLog_{1, std::chrono::seconds(1)};
  std::unique_ptr<Impl> impl_;
  // The steps of Init done so far, on start-up's thread.
  std::size_t initStepsDone_ = 0;
  uint16_t unopenedPort_ = 0;
};
