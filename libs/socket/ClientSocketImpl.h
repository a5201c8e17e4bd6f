#pragma once

#include <boost/function.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "libs/socket/ClientSocketOptions.h"
#include "libs/socket/ClientStream.h"
#include "libs/socket/PeriodicTask.h"

namespace SocketNamespace {

// A client of one server address: keeps one stream to it, sends packages on it, checks its idleness
// and reconnects it while it is closed (see ClientSocketOptions). Reached through ClientSocket.
//
// Threads: every client stream of the process runs on the one client thread group
// (GetClientThreadGroup), where the connected, disconnected, sent and received callbacks run one after
// another for all clients; a callback that blocks holds up every client. The timeout callback, the
// keep-alive check and automatic reconnects run on this client's own timer thread. Every operation may
// be called from any thread except that the client must not be destroyed from its timeout callback.
// The destructor closes the stream with notify set: the disconnected callback has run when it returns.
class ClientSocketImpl {
 public:
  using Callback = boost::function<void()>;
  using SendingCallback = boost::function<bool(const SocketBufferPtr&)>;
  using BufferCallback = boost::function<void(const SocketBufferPtr&)>;
  using SendFailedCallback = boost::function<void(int, const SocketBufferPtr&)>;

  ClientSocketImpl();
  ~ClientSocketImpl();
  ClientSocketImpl(const ClientSocketImpl&) = delete;
  ClientSocketImpl& operator=(const ClientSocketImpl&) = delete;

  void SetOptions(const ClientSocketOptions& options);

  // Connects to host:port; the outcome arrives as the connected or disconnected callback. A new
  // address closes the previous stream (without a disconnected callback) and makes a new one; the
  // same address connects the existing stream again. True when the address resolved.
  bool AsyncConnect(const std::string& host, uint16_t port);
  // Closes the stream without a disconnected callback; with autoReconnect the next tick connects again.
  void Disconnect();
  // Copies `count` bytes (a whole package) into a buffer and sends it. False when there is no stream
  // yet or the package is over 64 MiB; otherwise true, and a failure of the send itself reaches the
  // send-failed callback (1 stream closed, 2 send queue full). A package sent before the connection
  // is established goes out when it is, or is reported as failed when the connect fails.
  bool AsyncSendRawData(const void* bytes, int32_t count);
  bool AsyncSendSocketBuffer(const SocketBufferPtr& buffer);
  // The local and the remote end of the current stream once it has connected (unspecified before
  // and without a stream): what an owner needs to ask who listens at the other end.
  boost::asio::ip::tcp::endpoint LocalEndpoint();
  boost::asio::ip::tcp::endpoint RemoteEndpoint();

  void SetOnConnected(const Callback& callback);
  void SetOnDisconnected(const Callback& callback);
  void SetOnSending(const SendingCallback& callback);
  void SetOnSent(const BufferCallback& callback);
  void SetOnSendFailed(const SendFailedCallback& callback);
  void SetOnReceived(const BufferCallback& callback);
  void SetOnTimeout(const Callback& callback);

 private:
  // The connect under the connect lock; hands back the stream of a previous address to be closed.
  bool ConnectStream(const std::string& host, uint16_t port, ClientStreamPtr& previous);
  void OnTimer();
  void CheckKeepAlive();
  void AutoConnect();
  ClientStreamPtr Stream();
  // Stores one callback and hands it to the current stream.
  void SetStreamCallback(const ClientStreamCallbacks& only);

  std::unique_ptr<PeriodicTask> timer_;
  std::mutex connectMutex_;  // one connect at a time, from the owner or the timer
  std::mutex mutex_;         // guards the fields below
  std::string address_;
  uint16_t port_ = 0;
  ClientStreamPtr stream_;
  ClientStreamCallbacks callbacks_;
  Callback onTimeout_;
  ClientSocketOptions options_;
};

}  // namespace SocketNamespace
