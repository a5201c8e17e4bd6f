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
    : options_(options), keepAliveTimer_(std::make_unique<PeriodicTask>()) {
  for (const std::string& text : options.expectedAddresses) {
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(text, error);
    if (error) {
      CLOG(ERROR) << "expected peer address " << text.substr(0, 100) << " is no address, ignored";
    } else {
      expected_.insert(address);
    }
  }
}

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
  stream->SetReadPauseBytes(options_.readPauseBytes);
  if (options_.quietConnections) {
    stream->SetQuiet();
  }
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

void ServerSocketImpl::AddConnection(const ServerStreamPtr& stream) {
  const auto address = stream->RemoteEndpoint().address();
  std::string refusal;
  {
    std::lock_guard<std::mutex> lock(lock_);
    refusal = LimitPassedLocked(address);
    if (refusal.empty() && liveSet_.insert(stream).second) {
      ++perAddress_[address];
      expectedHeld_ += expected_.count(address) != 0 ? 1 : 0;
    }
  }
  if (!refusal.empty()) {
    LogLimited("connection from " + address.to_string() + " refused: " + refusal);
    stream->Close(refusal, true);
  }
}

std::string ServerSocketImpl::LimitPassedLocked(const boost::asio::ip::address& address) const {
  const bool expected = expected_.count(address) != 0;
  if (!expected && static_cast<int64_t>(liveSet_.size()) - expectedHeld_ >= options_.maxConnections) {
    return "more than the maximum number of connections=" + std::to_string(options_.maxConnections);
  }
  const auto sameAddress = perAddress_.find(address);
  if (options_.maxConnectionsPerAddress > 0 && sameAddress != perAddress_.end() &&
      sameAddress->second >= options_.maxConnectionsPerAddress) {
    return "more than the maximum number of connections from one address=" +
           std::to_string(options_.maxConnectionsPerAddress);
  }
  return "";
}

void ServerSocketImpl::LogLimited(const std::string& text) {
  uint64_t notLogged = 0;
  if (!limitLog_.Admit(notLogged)) return;
  CLOG(ERROR) << text << (notLogged ? " (" + std::to_string(notLogged) + " more not logged)" : "");
}

void ServerSocketImpl::ClearConnections() {
  std::lock_guard<std::mutex> lock(lock_);
  liveSet_.clear();
  perAddress_.clear();
  expectedHeld_ = 0;
}

void ServerSocketImpl::CheckKeepAlive() {
  if (options_.keepAliveSeconds == 0 && options_.packageSeconds == 0) return;
  const int64_t now = NowSeconds();
  std::vector<ServerStreamPtr> streams;
  {
    std::lock_guard<std::mutex> lock(lock_);
    streams.assign(liveSet_.begin(), liveSet_.end());
  }
  for (const auto& stream : streams) {
    const int64_t packageStarted = stream->PackageStarted();
    std::string reason;
    if (options_.keepAliveSeconds != 0 && now - stream->LastActivity() > int64_t{options_.keepAliveSeconds}) {
      reason = "keep alive timeout: " + std::to_string(options_.keepAliveSeconds) + " seconds";
    } else if (options_.packageSeconds != 0 && packageStarted != 0 &&
               now - packageStarted > int64_t{options_.packageSeconds}) {
      reason = "package not completed in " + std::to_string(options_.packageSeconds) + " seconds";
    }
    if (!reason.empty()) stream->Close(reason, true);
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
    if (liveSet_.erase(stream) != 0) {
      const auto peer = stream->RemoteEndpoint().address();
      const auto address = perAddress_.find(peer);
      if (address != perAddress_.end() && --address->second <= 0) perAddress_.erase(address);
      expectedHeld_ -= expected_.count(peer) != 0 ? 1 : 0;
    }
  }
  StreamCallback callback;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callback = onDisconnected_;
  }
  if (callback && stream->NotifyOnClose()) callback(stream);
}

}  // namespace SocketNamespace
