#include "libs/socket/ServerSocketImpl.h"

#include <boost/weak_ptr.hpp>

#include <chrono>
#include <vector>

#include "libs/socket/AddressResolve.h"
#include "libs/socket/NowSeconds.h"
#include "platform/log/Log.h"

namespace SocketNamespace {

namespace {


// Binds a handler of the server weakly: the streams and the listener belong to the server, so a strong
// reference from them would keep it alive for ever.
template <class... Args, class Method>
boost::function<void(Args...)> Bind(const boost::weak_ptr<ServerSocketImpl>& server, Method method) {
  return [server, method](Args... args) {
    if (auto strong = server.lock()) ((*strong).*method)(args...);
  };
}

}  // namespace

ServerSocketImpl::ServerSocketImpl(const ServerSocketOptions& options)
    : options_(options), keepAliveTimer_(std::make_unique<PeriodicTask>()) {}

ServerSocketImpl::~ServerSocketImpl() {
  Stop();
  keepAliveTimer_.reset();
  listener_.reset();
}

bool ServerSocketImpl::Start(const std::string& host, int port) {
  if (running_) return true;
  keepAliveTimer_->Start([this] { CheckKeepAlive(); });
  listener_ = std::make_unique<Listener>();
  address_ = host + ":" + PortToString(port);
  boost::asio::io_context resolveService;
  if (!ResolveAddress(resolveService, address_, endpoint_)) {
    CLOG(ERROR) << "error, Start resolve address failed, address=" << address_;
    return false;
  }
  boost::weak_ptr<ServerSocketImpl> self = shared_from_this();
  listener_->SetAcceptedCallback(Bind<const ServerStreamPtr&>(self, &ServerSocketImpl::OnStreamAccepted));
  listener_->SetCreatedCallback(Bind<const ServerStreamPtr&>(self, &ServerSocketImpl::OnStreamCreated));
  listener_->SetAcceptErrorCallback(Bind<int, const std::string&>(self, &ServerSocketImpl::OnAcceptError));
  // Running before the first accept can complete, so that connection is not refused.
  running_ = true;
  if (!listener_->StartListen(options_, endpoint_)) {
    running_ = false;
    CLOG(ERROR) << "error, Start listen failed, address=" << address_;
    return false;
  }
  CLOG(INFO) << "start server, listen address=" << address_;
  return true;
}

void ServerSocketImpl::Stop() {
  if (!running_.exchange(false)) return;
  ClearConnections();
  keepAliveTimer_->Stop();
  if (listener_) listener_->Close();
}

void ServerSocketImpl::SetOnReceived(const ReceivedCallback& callback) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  onReceived_ = callback;
}

void ServerSocketImpl::SetOnConnected(const StreamCallback& callback) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  onConnected_ = callback;
}

void ServerSocketImpl::SetOnDisconnected(const StreamCallback& callback) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  onDisconnected_ = callback;
}

void ServerSocketImpl::OnStreamCreated(const ServerStreamPtr& stream) {
  boost::weak_ptr<ServerSocketImpl> self = shared_from_this();
  using S = const ServerStreamPtr&;
  using B = const SocketBufferPtr&;
  ServerStream::SendingCallback sending = [self](S s, B b) {
    auto strong = self.lock();
    return strong ? strong->OnStreamSending(s, b) : true;
  };
  stream->SetMaxPackageSize(options_.maxPackageSize);
  stream->SetCallbacks(sending, Bind<S, B>(self, &ServerSocketImpl::OnStreamSent),
                       Bind<S, int, B>(self, &ServerSocketImpl::OnStreamSendFailed),
                       Bind<S, B>(self, &ServerSocketImpl::OnStreamReceived),
                       Bind<S>(self, &ServerSocketImpl::OnStreamConnected),
                       Bind<S>(self, &ServerSocketImpl::OnStreamDisconnected));
}

void ServerSocketImpl::OnStreamAccepted(const ServerStreamPtr& stream) {
  if (!running_) {
    stream->Close("server not running", true);
    return;
  }
  AddConnection(stream);
}

void ServerSocketImpl::OnAcceptError(int tooManyFiles, const std::string& text) {
  CLOG(ERROR) << "error, accept failed at " << address_ << (tooManyFiles ? " (too many open files)" : "") << ": "
              << text;
}

void ServerSocketImpl::AddConnection(const ServerStreamPtr& stream) {
  if (IsBeyondMaxConnects()) {
    stream->Close("more than the maximum number of connections", true);
    return;
  }
  std::lock_guard<std::mutex> lock(lock_);
  liveSet_.insert(stream);
}

bool ServerSocketImpl::IsBeyondMaxConnects() {
  size_t count;
  {
    std::lock_guard<std::mutex> lock(lock_);
    count = liveSet_.size();
  }
  if (static_cast<int64_t>(options_.maxConnections) >= static_cast<int64_t>(count) + 1) return false;
  CLOG(ERROR) << "more than the maximum number of connections=" << options_.maxConnections;
  return true;
}

void ServerSocketImpl::ClearConnections() {
  std::lock_guard<std::mutex> lock(lock_);
  liveSet_.clear();
}

void ServerSocketImpl::CheckKeepAlive() {
  if (options_.keepAliveSeconds == 0) return;
  const int64_t now = NowSeconds();
  std::vector<ServerStreamPtr> streams;
  {
    std::lock_guard<std::mutex> lock(lock_);
    streams.assign(liveSet_.begin(), liveSet_.end());
  }
  for (const auto& stream : streams) {
    if (now - stream->LastActivity() > static_cast<int64_t>(options_.keepAliveSeconds)) {
      stream->Close("keep alive timeout: " + std::to_string(options_.keepAliveSeconds) + " seconds", true);
    }
  }
}

bool ServerSocketImpl::OnStreamSending(const ServerStreamPtr&, const SocketBufferPtr&) { return true; }

void ServerSocketImpl::OnStreamSent(const ServerStreamPtr&, const SocketBufferPtr&) {}

void ServerSocketImpl::OnStreamSendFailed(const ServerStreamPtr&, int, const SocketBufferPtr&) {}

void ServerSocketImpl::OnStreamReceived(const ServerStreamPtr& stream, const SocketBufferPtr& package) {
  ReceivedCallback callback;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callback = onReceived_;
  }
  if (callback) callback(stream, package);
}

void ServerSocketImpl::OnStreamConnected(const ServerStreamPtr& stream) {
  StreamCallback callback;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callback = onConnected_;
  }
  if (callback && running_) callback(stream);
}

void ServerSocketImpl::OnStreamDisconnected(const ServerStreamPtr& stream) {
  if (!running_) return;
  // Out of the live set before the owner hears of it, so a connection made after the notification
  // finds the place free.
  {
    std::lock_guard<std::mutex> lock(lock_);
    liveSet_.erase(stream);
  }
  StreamCallback callback;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callback = onDisconnected_;
  }
  if (callback && stream->NotifyOnClose()) callback(stream);
}

}  // namespace SocketNamespace
