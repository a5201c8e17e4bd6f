#include "update/client/UpdateClient.h"

#include <arpa/inet.h>

#include <chrono>

#include "libs/socket/ClientSocket.h"
#include "libs/socket/SocketPackage.h"
#include "platform/net/LoopbackPeer.h"
#include "update/client/ClientLog.h"

namespace {

constexpr auto kConnectWait = std::chrono::seconds(1);
// Send queue up to 256 MiB, no reconnect of the socket's own (the next request connects again, and
// checks the listener again), no idle close, a 30 s tick.
const SocketNamespace::ClientSocketOptions kOptions{0x10000000, false, 0, 30};
constexpr int kHighestPort = 65535;

}  // namespace

UpdateClient::UpdateClient()
    : relay_(std::make_shared<Relay>()), socket_(std::make_unique<SocketNamespace::ClientSocket>()) {
  relay_->client = this;
}

UpdateClient::~UpdateClient() {
  // The socket's destructor ends its timer thread, closes the stream (the disconnected callback
  // runs here) and lets go of the callbacks.
  socket_.reset();
  std::lock_guard<std::mutex> lock(relay_->mutex);
  relay_->client = nullptr;
}

template <class Result, class... Args>
auto UpdateClient::Relayed(Result (UpdateClient::*handler)(Args...)) {
  return [relay = relay_, handler](Args... args) -> Result {
    std::lock_guard<std::mutex> lock(relay->mutex);
    if (relay->client == nullptr) {
      return Result();
    }
    return (relay->client->*handler)(args...);
  };
}

bool UpdateClient::Init(const std::string& appKey, const std::string& ip, int port) {
  if (ip.empty() || port <= 0 || port > kHighestPort) {
    return false;
  }
  appKey_ = appKey;
  ip_ = ip;
  port_ = static_cast<uint16_t>(port);
  socket_->SetOptions(kOptions);
  socket_->SetOnConnected(Relayed(&UpdateClient::OnConnected));
  socket_->SetOnDisconnected(Relayed(&UpdateClient::OnDisconnected));
  socket_->SetOnTimeout(Relayed(&UpdateClient::OnTimeout));
  socket_->SetOnSending(Relayed(&UpdateClient::OnSending));
  socket_->SetOnSendFailed(Relayed(&UpdateClient::OnSendFailed));
  socket_->SetOnSent(Relayed(&UpdateClient::OnSent));
  socket_->SetOnReceived(Relayed(&UpdateClient::OnReceived));
  return Connect();
}

bool UpdateClient::Connect() {
  bool connected = false;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    verified_ = false;
    // A connect that outlasted an earlier wait may have ended since: its listener is checked now.
    connected = state_ == kConnected;
    if (!connected) {
      state_ = kInitial;
    }
  }
  if (!connected) {
    if (!socket_->Impl()->AsyncConnect(ip_, port_)) {
      return false;
    }
    std::unique_lock<std::mutex> lock(stateMutex_);
    stateChanged_.wait_for(lock, kConnectWait, [this] { return state_ != kInitial; });
    if (state_ != kConnected) {
      return false;
    }
  }
  if (!ListenerTrusted()) {
    Close();
    return false;
  }
  std::lock_guard<std::mutex> lock(stateMutex_);
  verified_ = state_ == kConnected;
  return verified_;
}

bool UpdateClient::ListenerTrusted() {
  const boost::asio::ip::tcp::endpoint remote = socket_->Impl()->RemoteEndpoint();
  const boost::asio::ip::tcp::endpoint local = socket_->Impl()->LocalEndpoint();
  const boost::asio::ip::address& address = remote.address();
  const bool loopback = address.is_loopback() || (address.is_v6() && address.to_v6().is_v4_mapped() &&
                                                  boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped,
                                                                                   address.to_v6())
                                                      .is_loopback());
  if (!loopback) {
    return true;
  }
  // The kernel's table of IPv4 sockets names each one's owner; on other loopback forms it cannot be told.
  if (address.is_v4() && local.address().is_v4() &&
      platform::LoopbackPeer::IsTrustedTcpListener(htonl(address.to_v4().to_uint()), remote.port(),
                                                   htonl(local.address().to_v4().to_uint()), local.port())) {
    return true;
  }
  VULOG(ERROR) << "the listener at " << address.to_string() << ":" << remote.port()
               << " belongs to neither root nor this user; no update service there";
  return false;
}

bool UpdateClient::Close() {
  bool connected = false;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    connected = state_ == kConnected;
  }
  // Outside the lock: the disconnect waits for the client thread, whose callbacks take it.
  if (connected) {
    socket_->Impl()->Disconnect();
    SetState(kDisconnected);
  }
  return false;
}

bool UpdateClient::SendData(const char* data, size_t length, const char* command) {
  bool connected = false;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    connected = state_ == kConnected && verified_;
  }
  if (!connected) {
    VULOG(INFO) << "the connection to the update service is gone; connecting again";
    if (!Connect()) {
      VULOG(ERROR) << "not connected to the update service";
      return false;
    }
  }
  SocketNamespace::SocketPackage package;
  if (!package.PackMessage(command, data, length)) {
    VULOG(ERROR) << "a message of " << length << " bytes does not fit a package";
    return false;
  }
  return socket_->Impl()->AsyncSendRawData(package.Data(), package.Length());
}

void UpdateClient::SetState(State state) {
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    state_ = state;
  }
  stateChanged_.notify_all();
}

void UpdateClient::OnConnected() { SetState(kConnected); }

void UpdateClient::OnDisconnected() {
  SetState(kDisconnected);
  ConnectionLost();
}

void UpdateClient::OnTimeout() { VULOG(WARNING) << "Update client timeout."; }

bool UpdateClient::OnSending(const SocketNamespace::SocketBufferPtr&) {
  VULOG(INFO) << "Message Sending.";
  return true;
}

void UpdateClient::OnSendFailed(int code, const SocketNamespace::SocketBufferPtr&) {
  VULOG(ERROR) << "Message Sent Failed. code=" << code;
}

void UpdateClient::OnSent(const SocketNamespace::SocketBufferPtr&) { VULOG(INFO) << "Message Sent."; }

void UpdateClient::OnReceived(const SocketNamespace::SocketBufferPtr& package) {
  VULOG(INFO) << "Received socket data";
  {
    // A connect made again while a request waits: whatever comes before its listener is checked
    // must not end that request.
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (!verified_) {
      VULOG(WARNING) << "a package before the listener was checked; dropped";
      return;
    }
  }
  SocketNamespace::PackageParts parts;
  if (!package || !SocketNamespace::SocketPackage::Split(package->Data(), package->Length(), parts)) {
    VULOG(WARNING) << "a package whose lengths do not match its size";
  }
  HandleMessage(parts.Command(), std::string(reinterpret_cast<const char*>(parts.payload), parts.payloadLength));
}
