#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "libs/socket/ServerSocket.h"
#include "update/service/endpoints/EndpointLimits.h"
#include "update/service/endpoints/PeerAdmission.h"
#include "update/service/endpoints/RequestWorkers.h"
#include "update/service/endpoints/UptodateServerBase.h"

// The socket endpoint: framed packages of the socket transport on 127.0.0.1:39172, where the
// update client library connects. A connection's user is taken when it is accepted, before anything
// is read from it, and kept with the connection (ServerStream::SetPeerUser): every package is served
// as that user. One of a user the service does not serve (ServedPeer), or past the bounds of
// EndpointLimits (connections by user and in all), is closed at once; a connection idle for the
// limit's idle time, or that has not completed a package in its unfinished time, is closed, and one
// whose peer leaves its answers unread is read no further. OnReceived runs on the server's one
// stream thread and hands each request to its user's request thread (RequestWorkers), where the
// handler runs and answers the connection it came on; a connection whose user has as many requests
// waiting as RequestWorkers keeps is closed. Init and Stop run on the owner's thread.
//
// Made `forLowerServices`, it is the endpoint where lower update services on the LAN ask for their
// packages: any peer may connect, but it may only send UPDATE_CMD_CLIENT_REQ (anything else closes
// its connection). There a connection idle for kLowerIdleSeconds, or that has not completed a package
// in lowerPackageSeconds, is closed, and at most kLowerConnections connections are kept, at most
// kLowerConnectionsPerAddress of one address; the addresses of the LowerPeers setting keep theirs
// besides, whoever holds the others: with a package's memory growing only with the bytes
// that arrived, the lower services' connections together hold at most about kLowerConnections MiB.
// Its requests run on request threads (`workers`) by lane: each address of the LowerPeers setting
// has a lane of its own, every other address shares one, so that strangers' requests, however
// many, never stand before a named lower service's.
class UptodateSocketServer : public UptodateServerBase {
 public:
  static constexpr int kDefaultPort = 39172;
  // A whole package larger than this closes its connection before anything is allocated for it.
  static constexpr int64_t kMaxMessageSize = 1 << 20;
  static constexpr int kLowerIdleSeconds = 60;
  static constexpr int kLowerPackageSeconds = 30;
  static constexpr int kLowerConnections = 128;
  static constexpr int kLowerConnectionsPerAddress = 4;

  // Without `workers` the requests run on the stream thread itself.
  UptodateSocketServer(DownloadThreads& downloads, bool forLowerServices = false,
                       const EndpointLimits& limits = EndpointLimits(), RequestWorkers* workers = nullptr)
      : UptodateServerBase(downloads), forLowerServices(forLowerServices), limits(limits), workers(workers) {}
  ~UptodateSocketServer() override;

  // Listens on listenAddress:listenPort; always 0 (a failed start is logged).
  int Init();
  // Stops listening and closes every connection; a handler that runs ends first.
  void Stop();
  void OnConnected(const SocketNamespace::ServerStreamPtr& stream);
  void OnDisconnected(const SocketNamespace::ServerStreamPtr& stream);
  void OnReceived(const SocketNamespace::ServerStreamPtr& stream, const SocketNamespace::SocketBufferPtr& package);
  // Answers the connection of the request `identity` names while its handler runs. Any thread.
  bool SendData(const std::string& identity, const char* data, size_t length, const std::string& command) override;

  // Set before Init; tests shorten it.
  unsigned lowerPackageSeconds = kLowerPackageSeconds;

 private:
  // The user that owns the stream's peer socket; false when the kernel does not name one.
  static bool PeerUser(const SocketNamespace::ServerStreamPtr& stream, uid_t& uid);
  // On the endpoint for lower services: the request lane of the stream's peer, 1 and up for the
  // addresses of LowerPeers, 0 for every other.
  uid_t LowerLane(const SocketNamespace::ServerStreamPtr& stream) const;
  // Runs the handler of one request, its answers going to `stream`.
  void Handle(const SocketNamespace::ServerStreamPtr& stream, const std::string& command, const std::string& payload,
              uint32_t uid, int64_t length);

  const bool forLowerServices;
  const EndpointLimits limits;
  RequestWorkers* const workers;
  // Made anew by Init: the connections of an earlier run are gone.
  std::unique_ptr<PeerAdmission> admission;
  // The LowerPeers setting as Init read it.
  std::vector<std::string> namedPeers;
  bool started = false;
  std::unique_ptr<SocketNamespace::ServerSocket> server;
  // The connections of the requests being handled, by the identity their handlers answer.
  std::mutex handledMutex;
  std::map<std::string, SocketNamespace::ServerStreamPtr> handled;
  uint64_t nextRequest = 0;
};
