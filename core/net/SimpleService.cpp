#include "core/net/SimpleService.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <new>
#include <string>
#include <thread>
#include <utility>

#include "core/net/LocalFrame.h"
#include "core/net/WriteAllWithin.h"
#include "platform/log/Log.h"
#include "platform/net/LoopbackPeer.h"

namespace {

constexpr long kConnectWaitMs = 10000;
std::atomic<std::chrono::milliseconds::rep> g_writeTimeoutMs{SimpleService::kWriteTimeout.count()};
// A peer that accepts and drops at once must not make the client spin.
constexpr auto kReconnectDelay = std::chrono::milliseconds(200);

std::string DataSuffix(const char* payload, std::size_t payloadSize) {
  if (payloadSize == 0) {
    return {};
  }
  return " data:" + std::string(payload, payloadSize);
}

}  // namespace

struct SimpleService::Impl {
  Impl()
      : work(boost::asio::make_work_guard(context)),
        sendStrand(boost::asio::make_strand(context)),
        socket(context),
        reconnectTimer(context) {}

  boost::asio::io_context context;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
  std::vector<std::thread> threads;
  // Keeps asynchronously sent frames in the order they were given.
  boost::asio::strand<boost::asio::io_context::executor_type> sendStrand;
  boost::asio::ip::tcp::socket socket;       // socket lock
  boost::asio::steady_timer reconnectTimer;  // socket lock
};

SimpleService::SimpleService(std::uint16_t port, std::string name)
    : impl_(std::make_unique<Impl>()), port_(port), name_(std::move(name)) {}

std::string SimpleService::Infix() const { return name_.empty() ? " " : " " + name_ + " "; }

SimpleService::~SimpleService() { Stop(); }

bool SimpleService::Start(int threadCount) {
  for (int i = 0; i < threadCount; ++i) {
    impl_->threads.emplace_back([this] {
      for (;;) {
        try {
          impl_->context.run();
          return;
        } catch (const std::exception& e) {
          CLOG(ERROR) << "I/O handler threw: " << e.what();
        }
      }
    });
  }
  return true;
}

void SimpleService::Stop() {
  std::uint64_t connection = 0;
  impl_->work.reset();
  impl_->context.stop();
  for (auto& thread : impl_->threads) {
    thread.join();
  }
  impl_->threads.clear();
  {
    std::lock_guard<std::mutex> lock(socketMutex_);
    CloseSocket();
    impl_->reconnectTimer.cancel();
    connection = connection_;
  }
  state_ = kDisconnected;
  // An attempt the stopped I/O threads never finished is over as well.
  Settle(connection);
}

int SimpleService::AsynConnect() {
  std::uint64_t connection = 0;
  {
    // The state and the attempt's number change together, so a caller that finds an attempt under
    // way knows which one it waits for.
    std::lock_guard<std::mutex> lock(socketMutex_);
    int expected = kDisconnected;
    if (!state_.compare_exchange_strong(expected, kConnecting)) {
      return expected;
    }
    connection = ++connection_;
    CLOG(INFO) << "Asynchronously connect to " << (name_.empty() ? "server" : name_);
    try {
      const boost::asio::ip::tcp::endpoint peer(boost::asio::ip::address_v4::loopback(), port_);
      impl_->socket.async_connect(peer, [this, connection](const boost::system::error_code& error) {
        ConnectDone(connection, error);
      });
      return 0;
    } catch (const std::exception& e) {
      CLOG(ERROR) << "async_connect failed. Error information:" << e.what();
    } catch (...) {
      CLOG(ERROR) << "async_connect failed.";
    }
    // No attempt is under way, so the client must be free to try again.
    CloseSocket();
    state_ = kDisconnected;
  }
  OnError();
  Settle(connection);
  return 0;
}

void SimpleService::ConnectDone(std::uint64_t connection, const boost::system::error_code& error) {
  Listener listener = Listener::kRefused;
  // A companion program that does not run is tried at every use: that is said once, until it ran.
  const bool absent = error == boost::asio::error::connection_refused;
  bool absenceToLog = false;
  {
    std::lock_guard<std::mutex> lock(socketMutex_);
    if (connection != connection_) {
      return;
    }
    if (!error) {
      listener = CheckListener();
    }
    absenceToLog = absent && !absenceLogged_;
    if (absent) {
      absenceLogged_ = true;
    } else if (listener == Listener::kTrusted) {
      absenceLogged_ = false;  // it runs: its next absence is news
    }
    if (listener == Listener::kTrusted) {
      ReadHead(connection);
      state_ = kConnected;
    } else {
      CloseSocket();
      state_ = kDisconnected;
      // A listener that closed at once is tried again, as a connection that broke would be.
      if (!error && listener == Listener::kClosed) {
        ConnectAfterPause();
      }
    }
  }
  if (listener == Listener::kTrusted) {
    CLOG(INFO) << "connected to 127.0.0.1:" << port_;
    OnConnected();
  } else {
    if (absenceToLog) {
      CLOG(INFO) << "nothing listens on 127.0.0.1:" << port_ << ": the program there does not run (said once)";
    } else if (!absent) {
      CLOG(ERROR) << "connect to 127.0.0.1:" << port_ << " failed: "
                  << (error                                ? error.message()
                      : listener == Listener::kClosed ? "the listener closed it at once"
                                                      : "the listener belongs to another user");
    }
    OnError();
    OnConnectFailed();
  }
  Settle(connection);
}

bool SimpleService::SyncConnect() {
  AsynConnect();
  // On an I/O thread the attempt cannot complete while this call waits for it.
  if (OnIoThread()) {
    return state_ == kConnected;
  }
  std::uint64_t attempt = 0;
  {
    std::lock_guard<std::mutex> lock(socketMutex_);
    attempt = connection_;
  }
  // Waits for this attempt's own end, its callbacks included: the end of an earlier attempt, or
  // a state that has changed while its callbacks still run, is not this one's.
  std::unique_lock<std::mutex> lock(settleMutex_);
  settledChanged_.wait_for(lock, std::chrono::milliseconds(kConnectWaitMs),
                           [&] { return settled_ >= attempt; });
  return state_ == kConnected;
}

SimpleService::Listener SimpleService::CheckListener() {
  boost::system::error_code error;
  const auto local = impl_->socket.local_endpoint(error);
  const auto remote = error ? decltype(local)() : impl_->socket.remote_endpoint(error);
  if (error || !local.address().is_v4() || !remote.address().is_v4()) {
    return Listener::kRefused;
  }
  // The listener's accepted socket has the listening port as its local end.
  return platform::LoopbackPeer::CheckTcpListener(htonl(remote.address().to_v4().to_uint()), remote.port(),
                                                  htonl(local.address().to_v4().to_uint()), local.port());
}

bool SimpleService::ProgramAbsent() {
  std::lock_guard<std::mutex> lock(socketMutex_);
  return absenceLogged_;
}

bool SimpleService::OnIoThread() {
  return impl_->context.get_executor().running_in_this_thread();
}

void SimpleService::Settle(std::uint64_t connection) {
  {
    std::lock_guard<std::mutex> lock(settleMutex_);
    settled_ = std::max(settled_, connection);
  }
  settledChanged_.notify_all();
}

void SimpleService::ReadHead(std::uint64_t connection) {
  boost::asio::async_read(impl_->socket, boost::asio::buffer(head_),
                          [this, connection](const boost::system::error_code& error, std::size_t) {
                            HeadRead(connection, error);
                          });
}

void SimpleService::HeadRead(std::uint64_t connection, const boost::system::error_code& error) {
  if (error) {
    CLOG(ERROR) << "read failed: " << error.message();
    Reconnect(connection);
    return;
  }
  const std::uint32_t length = LocalFrame::ReadUint32(head_.data());
  if (length == 0) {
    ContinueReading(connection);
    return;
  }
  if (length < LocalFrame::kIdSize || length > LocalFrame::kMaxLength) {
    CLOG(ERROR) << "frame length " << length << " out of range, resetting the connection";
    Reconnect(connection);
    return;
  }
  std::shared_ptr<std::vector<char>> body;
  try {
    body = std::make_shared<std::vector<char>>(length);
  } catch (const std::bad_alloc&) {
    CLOG(ERROR) << "bad_alloc cause by incorrect length : " << length;
    Reconnect(connection);
    return;
  }
  std::lock_guard<std::mutex> lock(socketMutex_);
  if (connection != connection_) {
    return;
  }
  boost::asio::async_read(
      impl_->socket, boost::asio::buffer(*body),
      [this, connection, body](const boost::system::error_code& readError, std::size_t received) {
        BodyRead(connection, body, readError, received);
      });
}

void SimpleService::BodyRead(std::uint64_t connection,
                             const std::shared_ptr<std::vector<char>>& body,
                             const boost::system::error_code& error, std::size_t received) {
  if (error || received < LocalFrame::kIdSize) {
    CLOG(ERROR) << "frame body read failed: " << error.message();
    Reconnect(connection);
    return;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(body->data());
  const int id = static_cast<int>(LocalFrame::ReadUint32(bytes));
  OnReceive(id, std::string(body->data() + LocalFrame::kIdSize, received - LocalFrame::kIdSize));
  ContinueReading(connection);
}

void SimpleService::ContinueReading(std::uint64_t connection) {
  std::lock_guard<std::mutex> lock(socketMutex_);
  if (connection == connection_ && droppedConnection_ != connection) {
    ReadHead(connection);
  }
}

void SimpleService::Reconnect(std::uint64_t connection) {
  bool firstDrop = false;
  {
    std::lock_guard<std::mutex> lock(socketMutex_);
    firstDrop = connection == connection_ && droppedConnection_ != connection;
    if (firstDrop) {
      droppedConnection_ = connection;
      CloseSocket();
      state_ = kDisconnected;
    }
    ConnectAfterPause();
  }
  if (firstDrop) {
    OnError();
    OnDisconnected();
  }
}

void SimpleService::ConnectAfterPause() {
  impl_->reconnectTimer.expires_after(kReconnectDelay);
  impl_->reconnectTimer.async_wait([this](const boost::system::error_code& error) {
    if (!error) {
      AsynConnect();
    }
  });
}

void SimpleService::CloseSocket() {
  if (impl_->socket.is_open()) {
    boost::system::error_code ignored;
    impl_->socket.close(ignored);
  }
}

bool SimpleService::SendData(int id, const std::string& payload) {
  return SendData(id, payload.data(), payload.size());
}

bool SimpleService::SendData(int id, const char* payload, std::size_t payloadSize) {
  CLOG(INFO) << "Send" << Infix() << "Data id:" << id << DataSuffix(payload, payloadSize);
  const std::vector<char> frame = LocalFrame::Encode(id, payload, payloadSize);
  if (frame.empty()) {
    CLOG(ERROR) << "payload of " << payloadSize << " bytes does not fit a frame";
    return false;
  }
  if (state_ != kConnected && !SyncConnect()) {
    if (!ProgramAbsent()) {
      CLOG(ERROR) << "not connected to 127.0.0.1:" << port_;
    }
    // An attempt still under way on an I/O thread is left alone: it only could not be awaited.
    if (state_ != kConnecting || !OnIoThread()) {
      std::lock_guard<std::mutex> lock(socketMutex_);
      CloseSocket();
      state_ = kDisconnected;
    }
    OnError();
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(socketMutex_);
    if (state_ == kConnected && WriteFrame(frame)) {
      return true;
    }
    CloseSocket();
    state_ = kDisconnected;
  }
  OnError();
  return false;
}

void SimpleService::AsynSendData(int id) { AsynSendData(id, std::string()); }

void SimpleService::AsynSendData(int id, const std::string& payload) {
  CLOG(INFO) << "Asynchronously Send" << Infix() << "Data id:" << id << DataSuffix(payload.data(), payload.size());
  try {
    auto frame = std::make_shared<std::vector<char>>(
        LocalFrame::Encode(id, payload.data(), payload.size()));
    if (frame->empty()) {
      CLOG(ERROR) << "payload of " << payload.size() << " bytes does not fit a frame";
      return;
    }
    boost::asio::post(impl_->sendStrand, [this, frame] { WriteQueued(*frame); });
    return;
  } catch (const std::exception& e) {
    CLOG(ERROR) << "async_write failed. Error information:" << e.what();
  } catch (...) {
    CLOG(ERROR) << "async_write failed.";
  }
  {
    std::lock_guard<std::mutex> lock(socketMutex_);
    CloseSocket();
    state_ = kDisconnected;
  }
  OnError();
}

void SimpleService::WriteQueued(const std::vector<char>& frame) {
  std::uint64_t connection = 0;
  bool connected = false;
  {
    std::lock_guard<std::mutex> lock(socketMutex_);
    connection = connection_;
    connected = state_ == kConnected;
    if (connected && WriteFrame(frame)) {
      return;
    }
  }
  if (!connected) {
    // Nothing to drop: the frame is lost, and a connection is made for the next one.
    CLOG(ERROR) << "async_write failed. Error information:not connected";
    AsynConnect();
    return;
  }
  CLOG(ERROR) << "async_write failed. Error information:write failed";
  Reconnect(connection);
}

bool SimpleService::WriteFrame(const std::vector<char>& frame) {
  return WriteAllWithin(impl_->socket.native_handle(), frame.data(), frame.size(),
                        std::chrono::milliseconds(g_writeTimeoutMs.load()));
}

void SimpleService::SetWriteTimeoutForTesting(std::chrono::milliseconds timeout) {
  g_writeTimeoutMs.store(timeout.count());
}

void SimpleService::AddReplyWaiter(int id, std::shared_ptr<NotifyEvent> waiter) {
  std::lock_guard<std::mutex> lock(replyWaitersMutex_);
  replyWaiters_.emplace(id, std::move(waiter));
}

void SimpleService::TakeReplyWaiters(int id, Waiters& out) {
  std::lock_guard<std::mutex> lock(replyWaitersMutex_);
  const auto range = replyWaiters_.equal_range(id);
  for (auto it = range.first; it != range.second; ++it) {
    out.push_back(std::move(it->second));
  }
  replyWaiters_.erase(range.first, range.second);
}

void SimpleService::RemoveReplyWaiters(int id) {
  std::lock_guard<std::mutex> lock(replyWaitersMutex_);
  replyWaiters_.erase(id);
}

void SimpleService::RunAfter(std::chrono::milliseconds delay, std::function<void()> task) {
  auto timer = std::make_shared<boost::asio::steady_timer>(impl_->context, delay);
  timer->async_wait([timer, task = std::move(task)](const boost::system::error_code& error) {
    if (!error) {
      task();
    }
  });
}

void SimpleService::RemoveReplyWaiter(int id, const std::shared_ptr<NotifyEvent>& waiter) {
  std::lock_guard<std::mutex> lock(replyWaitersMutex_);
  const auto range = replyWaiters_.equal_range(id);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == waiter) {
      replyWaiters_.erase(it);
      return;
    }
  }
}

void SimpleService::OnDisconnected() {}
void SimpleService::OnConnected() {}
void SimpleService::OnConnectFailed() {}
void SimpleService::OnError() {}
