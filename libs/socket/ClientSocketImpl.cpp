#include "libs/socket/ClientSocketImpl.h"

#include <boost/make_shared.hpp>

#include <chrono>
#include <new>

#include "libs/socket/AddressResolve.h"
#include "libs/socket/ClientThreadGroup.h"
#include "libs/socket/NowSeconds.h"
#include "libs/socket/PackageFormat.h"
#include "platform/log/Log.h"

namespace SocketNamespace {

ClientSocketImpl::ClientSocketImpl() : timer_(std::make_unique<PeriodicTask>()) {
  GetClientThreadGroup();
  timer_->Start([this] { OnTimer(); });
}

ClientSocketImpl::~ClientSocketImpl() {
  // The timer goes first, so no tick runs into the teardown.
  timer_.reset();
  ClientStreamPtr stream = Stream();
  if (stream) {
    stream->Close("ClientSocketImpl::~ClientSocketImpl", true);
    stream->ClearCallbacks();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  stream_.reset();
}

void ClientSocketImpl::SetOptions(const ClientSocketOptions& options) {
  std::lock_guard<std::mutex> lock(mutex_);
  options_ = options;
  timer_->SetInterval(options.checkIntervalSeconds * 1000);
  if (stream_) stream_->SetSendQueueLimit(options.sendQueueLimit);
}

ClientStreamPtr ClientSocketImpl::Stream() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stream_;
}

bool ClientSocketImpl::AsyncConnect(const std::string& host, uint16_t port) {
  ClientStreamPtr previous;
  const bool resolved = ConnectStream(host, port, previous);
  // The client lets go of the old stream; left open it would linger until its peer closed it. Closed
  // outside the connect lock: the close waits for the client thread, whose callbacks may connect.
  if (previous) {
    previous->Close("connect to another address", false);
    previous->ClearCallbacks();
  }
  return resolved;
}

bool ClientSocketImpl::ConnectStream(const std::string& host, uint16_t port, ClientStreamPtr& previous) {
  std::lock_guard<std::mutex> connectLock(connectMutex_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (host != address_ || port != port_) previous.swap(stream_);
    address_ = host;
    port_ = port;
  }

  ThreadGroupImpl& group = GetClientThreadGroup();
  boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::address_v4::any(), 0);
  const bool resolved = ResolveAddress(group.IoService(), host, PortToString(port), endpoint);

  ClientStreamPtr stream;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stream_) {
      try {
        stream_ = boost::make_shared<ClientStream>(group.IoService());
      } catch (const std::bad_alloc&) {
        CLOG(ERROR) << "error, new ClientStream failed";
        return false;
      }
      timer_->SetInterval(options_.checkIntervalSeconds * 1000);
      stream_->SetSendQueueLimit(options_.sendQueueLimit);
      stream_->SetCallbacks(callbacks_);
    }
    stream = stream_;
  }
  stream->SetRemoteEndpoint(endpoint);
  stream->AsyncConnect();
  return resolved;
}

void ClientSocketImpl::Disconnect() {
  if (ClientStreamPtr stream = Stream()) stream->Close("client disconnect", false);
}

bool ClientSocketImpl::AsyncSendRawData(const void* bytes, int32_t count) {
  if (!Stream()) return false;
  if (count < 0 || count > kMaxPackageSize) {
    CLOG(ERROR) << "error, package size more than max buffer size=" << kMaxPackageSize;
    return false;
  }
  auto buffer = boost::make_shared<SocketBuffer>(count);
  if (count > 0 && (!buffer->Data() || !buffer->Append(bytes, count))) {
    CLOG(ERROR) << "error, no memory for a package of size=" << count;
    return false;
  }
  AsyncSendSocketBuffer(buffer);
  return true;
}

bool ClientSocketImpl::AsyncSendSocketBuffer(const SocketBufferPtr& buffer) {
  ClientStreamPtr stream = Stream();
  if (!stream || !buffer) return false;
  if (buffer->Length() > kMaxPackageSize) {
    CLOG(ERROR) << "error, package size more than max buffer size=" << kMaxPackageSize;
    return false;
  }
  stream->AsyncSend(buffer);
  return true;
}

boost::asio::ip::tcp::endpoint ClientSocketImpl::LocalEndpoint() {
  ClientStreamPtr stream = Stream();
  return stream ? stream->LocalEndpoint() : boost::asio::ip::tcp::endpoint();
}

boost::asio::ip::tcp::endpoint ClientSocketImpl::RemoteEndpoint() {
  ClientStreamPtr stream = Stream();
  return stream ? stream->RemoteEndpoint() : boost::asio::ip::tcp::endpoint();
}

void ClientSocketImpl::OnTimer() {
  CheckKeepAlive();
  AutoConnect();
}

void ClientSocketImpl::CheckKeepAlive() {
  ClientStreamPtr stream;
  uint32_t keepAliveSeconds;
  Callback onTimeout;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stream = stream_;
    keepAliveSeconds = options_.keepAliveSeconds;
    onTimeout = onTimeout_;
  }
  if (keepAliveSeconds == 0 || !stream) return;
  const int64_t idle = NowSeconds() - stream->LastActivity();
  if (idle < 0) {
    stream->Close("last read or write data ticks more than now time ticks", false);
  } else if (idle > static_cast<int64_t>(keepAliveSeconds)) {
    stream->Close("keep alive timeout", false);
  } else {
    return;
  }
  if (onTimeout) onTimeout();
}

void ClientSocketImpl::AutoConnect() {
  std::string host;
  uint16_t port;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only a closed stream is connected again: one still connecting keeps its outstanding connect.
    if (!options_.autoReconnect || !stream_ || stream_->State() != AsioStreamInterface::kStateClosed) return;
    host = address_;
    port = port_;
  }
  CLOG(INFO) << "AUTO CONNECT";
  AsyncConnect(host, port);
}

void ClientSocketImpl::SetStreamCallback(const ClientStreamCallbacks& only) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (only.connected) callbacks_.connected = only.connected;
  if (only.disconnected) callbacks_.disconnected = only.disconnected;
  if (only.sending) callbacks_.sending = only.sending;
  if (only.sent) callbacks_.sent = only.sent;
  if (only.sendFailed) callbacks_.sendFailed = only.sendFailed;
  if (only.received) callbacks_.received = only.received;
  if (stream_) stream_->SetCallbacks(only);
}

void ClientSocketImpl::SetOnConnected(const Callback& callback) {
  ClientStreamCallbacks only;
  only.connected = callback;
  SetStreamCallback(only);
}

void ClientSocketImpl::SetOnDisconnected(const Callback& callback) {
  ClientStreamCallbacks only;
  only.disconnected = callback;
  SetStreamCallback(only);
}

void ClientSocketImpl::SetOnSending(const SendingCallback& callback) {
  ClientStreamCallbacks only;
  only.sending = callback;
  SetStreamCallback(only);
}

void ClientSocketImpl::SetOnSent(const BufferCallback& callback) {
  ClientStreamCallbacks only;
  only.sent = callback;
  SetStreamCallback(only);
}

void ClientSocketImpl::SetOnSendFailed(const SendFailedCallback& callback) {
  ClientStreamCallbacks only;
  only.sendFailed = callback;
  SetStreamCallback(only);
}

void ClientSocketImpl::SetOnReceived(const BufferCallback& callback) {
  ClientStreamCallbacks only;
  only.received = callback;
  SetStreamCallback(only);
}

void ClientSocketImpl::SetOnTimeout(const Callback& callback) {
  std::lock_guard<std::mutex> lock(mutex_);
  onTimeout_ = callback;
}

}  // namespace SocketNamespace
