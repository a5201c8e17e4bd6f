#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "libs/socket/Listener.h"
#include "libs/socket/PeriodicTask.h"
#include "libs/socket/ServerSocketOptions.h"
#include "libs/socket/ServerStream.h"
#include "platform/log/LogRateLimit.h"

namespace SocketNamespace {

// A TCP server of packages: listens on one endpoint, keeps the set of live connections up to
// maxConnections in all (the expected addresses' besides) and maxConnectionsPerAddress from one
// address, closes connections idle
// longer than keepAliveSeconds or that have not completed a package in packageSeconds (swept every
// second; refusals are logged at most once a second) and hands
// the owner the connected, received and disconnected notifications of every connection. Owned through
// a boost::shared_ptr (see ServerSocket).
//
// Threads: Start and Stop run on the owner's thread. The connected callback runs on the accept
// thread; received and disconnected callbacks on the one stream thread shared by all connections
// (disconnected also on the keep-alive thread for idle closes). Callbacks may be set at any time. The
// streams handed to the owner must be dropped before the server is destroyed, and the server must not
// be stopped or destroyed from one of its callbacks.
class ServerSocketImpl : public boost::enable_shared_from_this<ServerSocketImpl> {
 public:
  using ReceivedCallback = boost::function<void(const ServerStreamPtr&, const SocketBufferPtr&)>;
  using StreamCallback = boost::function<void(const ServerStreamPtr&)>;

  explicit ServerSocketImpl(const ServerSocketOptions& options);
  ~ServerSocketImpl();

  // Resolves "host:port" and listens there. True at once when already running.
  bool Start(const std::string& host, int port);
  // Stops accepting and stops the server's threads; connections are left to close with them.
  void Stop();
  bool IsRunning() const { return running_; }
  void SetOnReceived(const ReceivedCallback& callback);
  void SetOnConnected(const StreamCallback& callback);
  void SetOnDisconnected(const StreamCallback& callback);

 private:
  void OnStreamCreated(const ServerStreamPtr& stream);
  void OnStreamAccepted(const ServerStreamPtr& stream);
  void AddConnection(const ServerStreamPtr& stream);
  // Why one more connection from `address` would pass a limit; empty when it would not. The caller
  // holds lock_.
  std::string LimitPassedLocked(const boost::asio::ip::address& address) const;
  void LogLimited(const std::string& text);
  void ClearConnections();
  void CheckKeepAlive();

  bool OnStreamSending(const ServerStreamPtr& stream, const SocketBufferPtr& buffer);
  void OnStreamSent(const ServerStreamPtr& stream, const SocketBufferPtr& buffer);
  void OnStreamSendFailed(const ServerStreamPtr& stream, int code, const SocketBufferPtr& buffer);
  void OnStreamReceived(const ServerStreamPtr& stream, const SocketBufferPtr& package);
  void OnStreamConnected(const ServerStreamPtr& stream);
  void OnStreamDisconnected(const ServerStreamPtr& stream);

  std::atomic<bool> running_{false};
  std::string address_;
  boost::asio::ip::tcp::endpoint endpoint_;
  std::unique_ptr<Listener> listener_;
  std::mutex lock_;  // guards the live set and the count per address
  std::set<ServerStreamPtr> liveSet_;
  std::map<boost::asio::ip::address, int32_t> perAddress_;
  // Of the live set, the connections from the expected addresses.
  int32_t expectedHeld_ = 0;
  std::set<boost::asio::ip::address> expected_;
  platform::LogRateLimit limitLog_{1, std::chrono::seconds(1)};
  const ServerSocketOptions options_;
  std::mutex callbackMutex_;
  ReceivedCallback onReceived_;
  StreamCallback onDisconnected_;
  StreamCallback onConnected_;
  std::unique_ptr<PeriodicTask> keepAliveTimer_;
};

}  // namespace SocketNamespace
