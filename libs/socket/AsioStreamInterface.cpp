#include "libs/socket/AsioStreamInterface.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include <chrono>
#include <exception>
#include <future>

#include "libs/socket/AddressResolve.h"
#include "libs/socket/NowSeconds.h"
#include "platform/log/Log.h"

namespace SocketNamespace {

AsioStreamInterface::AsioStreamInterface(boost::asio::io_context& io)
    : io_(io),
      localEndpoint_(boost::asio::ip::address_v4::any(), 0),
      remoteEndpoint_(boost::asio::ip::address_v4::any(), 0),
      lastActivity_(NowSeconds()),
      socket_(io) {}

AsioStreamInterface::~AsioStreamInterface() = default;

boost::asio::ip::tcp::endpoint AsioStreamInterface::RemoteEndpoint() const {
  std::lock_guard<std::mutex> lock(endpointMutex_);
  return remoteEndpoint_;
}

boost::asio::ip::tcp::endpoint AsioStreamInterface::LocalEndpoint() const {
  std::lock_guard<std::mutex> lock(endpointMutex_);
  return localEndpoint_;
}

void AsioStreamInterface::SetRemoteEndpoint(const boost::asio::ip::tcp::endpoint& endpoint) {
  std::lock_guard<std::mutex> lock(endpointMutex_);
  remoteEndpoint_ = endpoint;
}

void AsioStreamInterface::SetLocalEndpoint(const boost::asio::ip::tcp::endpoint& endpoint) {
  std::lock_guard<std::mutex> lock(endpointMutex_);
  localEndpoint_ = endpoint;
}

bool AsioStreamInterface::InStreamThread() const { return io_.get_executor().running_in_this_thread(); }

void AsioStreamInterface::StampActivity() { lastActivity_ = NowSeconds(); }

void AsioStreamInterface::AsyncConnect() {
  if (state_ == kStateConnected) Close("connect again", false);
  const int32_t previous = state_.exchange(kStateConnecting);
  if (previous == kStateConnecting) {
    CLOG(INFO) << "connect already in progress, remote endpoint=" << EndpointToString(RemoteEndpoint());
    return;
  }
  auto self = shared_from_this();
  boost::asio::dispatch(io_, [self] { self->StartConnect(); });
}

void AsioStreamInterface::StartConnect() {
  if (state_ != kStateConnecting) return;
  const uint32_t round = ++round_;
  try {
    if (socket_.is_open()) {
      boost::system::error_code error;
      socket_.close(error);
      if (error) CLOG(INFO) << "m_socket.close error:" << error.message();
    }
    auto self = shared_from_this();
    socket_.async_connect(RemoteEndpoint(), [self, round](const boost::system::error_code& error) {
      if (round == self->round_) self->OnConnect(error);
    });
  } catch (const std::exception& e) {
    const std::string text = e.what();
    Close(text.empty() ? std::string("async connect exception") : "aysnc connect exception " + text, true);
  }
}

void AsioStreamInterface::OnConnect(const boost::system::error_code& error) {
  if (state_ != kStateConnecting) return;
  if (error) {
    CLOG(INFO) << "error, OnConnect, " << error.message();
    Close("init asio socket failed, " + error.message(), true);
    return;
  }
  boost::system::error_code optionError;
  socket_.set_option(boost::asio::ip::tcp::no_delay(false), optionError);
  if (optionError) {
    CLOG(INFO) << "error, OnConnect set no_delay option failed, " << optionError.message();
    Close("init asio socket failed: " + optionError.message(), true);
    return;
  }
  boost::system::error_code endpointError;
  const auto local = socket_.local_endpoint(endpointError);
  if (endpointError) {
    CLOG(INFO) << "error, OnConnect get local endpoint failed, " << endpointError.message();
    Close("init asio socket failed: " + endpointError.message(), true);
    return;
  }
  SetLocalEndpoint(local);
  if (!OnConnected()) {
    CLOG(ERROR) << "error, OnConnected callback";
    Close("init asio socket failed: call OnConnected() failed", true);
    return;
  }
  CLOG(INFO) << "connection established: " << ", remote endpoint=" << EndpointToString(RemoteEndpoint())
             << ", local endpoint=" << EndpointToString(local);
  int32_t expected = kStateConnecting;
  if (!state_.compare_exchange_strong(expected, kStateConnected)) return;
  StartReceive();
  StartSend();
  NotifyConnected();
}

void AsioStreamInterface::SetSocketConnected() {
  boost::system::error_code optionError;
  socket_.set_option(boost::asio::ip::tcp::no_delay(false), optionError);
  if (optionError) {
    CLOG(ERROR) << "error, SetSocketConnected set no_delay option failed, " << optionError.message();
    Close("init stream failed: " + optionError.message(), true);
    return;
  }
  boost::system::error_code endpointError;
  const auto local = socket_.local_endpoint(endpointError);
  if (endpointError) {
    CLOG(ERROR) << "error, SetSocketConnected get local endpoint failed, " << endpointError.message();
    Close("init stream failed: " + endpointError.message(), true);
    return;
  }
  SetLocalEndpoint(local);
  if (!OnConnected()) {
    CLOG(ERROR) << "error, OnConnected call failed";
    Close("init stream failed: call OnConnected() failed", true);
    return;
  }
  int32_t expected = kStateNew;
  if (!state_.compare_exchange_strong(expected, kStateConnected)) return;
  // This runs on the accept thread: sending is enabled before the first read is issued, or a reply
  // written on the stream's thread could complete before sending counts as enabled, and be lost.
  // The owner hears of the connection before that read too, so that what it learns of its peer
  // (or its refusal) holds before any package arrives.
  StartSend();
  NotifyConnected();
  StartReceive();
}

bool AsioStreamInterface::UpdateRemoteEndpoint() {
  boost::system::error_code error;
  const auto remote = socket_.remote_endpoint(error);
  if (error) {
    CLOG(ERROR) << "error, UpdateRemoteEndpoint get remote endpoint failed, " << error.message();
    Close("init stream failed: " + error.message(), true);
    return false;
  }
  SetRemoteEndpoint(remote);
  // The stream may have waited long for its peer; idleness counts from the connection.
  StampActivity();
  return true;
}

void AsioStreamInterface::AsyncReadSome(uint8_t* destination, size_t bytes) {
  auto self = shared_from_this();
  const uint32_t round = round_;
  boost::asio::dispatch(io_, [self, destination, bytes, round] {
    if (round != self->round_) return;
    self->socket_.async_read_some(boost::asio::buffer(destination, bytes),
                                  [self, round](const boost::system::error_code& error, size_t n) {
                                    if (round == self->round_) self->OnReadSome(error, n);
                                  });
  });
}

void AsioStreamInterface::AsyncWriteSome(const uint8_t* source, size_t bytes) {
  auto self = shared_from_this();
  const uint32_t round = round_;
  boost::asio::dispatch(io_, [self, source, bytes, round] {
    if (round != self->round_) return;
    self->socket_.async_write_some(boost::asio::buffer(source, bytes),
                                   [self, round](const boost::system::error_code& error, size_t n) {
                                     if (round == self->round_) self->OnWriteSome(error, n);
                                   });
  });
}

void AsioStreamInterface::Close(const std::string& reason, bool notify, bool logged) {
  const int32_t previous = state_.exchange(kStateClosed);
  if (previous == kStateClosed) return;
  if (InStreamThread() || io_.stopped()) {
    CloseNow(reason, notify, previous, logged);
    return;
  }
  boost::shared_ptr<AsioStreamInterface> self;
  try {
    self = shared_from_this();
  } catch (const std::exception&) {
    CloseNow(reason, notify, previous, logged);
    return;
  }
  auto claimed = boost::make_shared<std::atomic<bool>>(false);
  auto done = boost::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  boost::asio::post(io_, [self, reason, notify, previous, logged, claimed, done] {
    if (!claimed->exchange(true)) self->CloseNow(reason, notify, previous, logged);
    done->set_value();
  });
  // The stream's thread may be stopped before it gets to the close; then close here.
  while (finished.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    if (io_.stopped()) break;
  }
  if (!claimed->exchange(true)) CloseNow(reason, notify, previous, logged);
}

void AsioStreamInterface::CloseInDestructor(const std::string& reason, bool notify) {
  const int32_t previous = state_.exchange(kStateClosed);
  if (previous != kStateClosed) CloseNow(reason, notify, previous);
}

void AsioStreamInterface::CloseNow(const std::string& reason, bool notify, int32_t previousState, bool logged) {
  ++round_;
  boost::system::error_code shutdownError;
  boost::system::error_code closeError;
  if (socket_.is_open()) {
    socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_both, shutdownError);
    socket_.close(closeError);
  }
  const auto remote = RemoteEndpoint();
  if (logged && !quiet_ && !(remote.address().is_unspecified() && remote.port() == 0)) {
    CLOG(INFO) << "Close" << ", remote endpoint=" << EndpointToString(remote)
               << ", local endpoint=" << EndpointToString(LocalEndpoint()) << ", reason=" << reason << ", "
               << shutdownError.message() << ", " << closeError.message();
  }
  OnClosed(reason, notify, previousState != kStateConnected);
}

}  // namespace SocketNamespace
