#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/enable_shared_from_this.hpp>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace SocketNamespace {

// One TCP connection: the socket, its state and the orderly close. Always owned through a
// boost::shared_ptr; every pending operation holds a reference.
//
// Threads: the socket is only ever used on the thread of the io_context the stream was made on
// (its thread group's single thread); calls made elsewhere are handed to that thread. Close may be
// called from any thread: from another thread it waits until the stream's thread has carried the
// close out (disconnected notification included), so do not call it while holding a lock that a
// notification of this stream takes. Do not let a stream outlive the io_context it was made on.
class AsioStreamInterface : public boost::enable_shared_from_this<AsioStreamInterface> {
 public:
  enum StreamState : int32_t { kStateNew = 0, kStateConnecting = 1, kStateConnected = 2, kStateClosed = 3 };

  explicit AsioStreamInterface(boost::asio::io_context& io);
  virtual ~AsioStreamInterface();
  AsioStreamInterface(const AsioStreamInterface&) = delete;
  AsioStreamInterface& operator=(const AsioStreamInterface&) = delete;

  virtual void StartReceive() = 0;
  virtual void StartSend() = 0;
  virtual void NotifyConnected() = 0;
  // The connection is up: reset per-connection state. False refuses the connection.
  virtual bool OnConnected() = 0;
  // The stream has closed; `neverConnected` when it closed before reaching the connected state.
  virtual void OnClosed(const std::string& reason, bool notify, bool neverConnected) = 0;
  virtual void OnReadSome(const boost::system::error_code& error, size_t bytes) = 0;
  virtual void OnWriteSome(const boost::system::error_code& error, size_t bytes) = 0;

  // Client side: connects to the remote endpoint. A stream that is connected is closed first (no
  // notification); a call while a connect is outstanding does nothing.
  void AsyncConnect();
  // Server side: starts an accepted stream.
  void SetSocketConnected();
  // Reads the peer address of an accepted socket; closes the stream (notify set) when it cannot.
  bool UpdateRemoteEndpoint();
  // Closes the stream once; later calls do nothing. `notify` tells whether the owner hears of it;
  // `logged` false leaves the close out of the log, for an owner that counts its refusals itself.
  void Close(const std::string& reason, bool notify, bool logged = true);
  // No close of this stream is logged.
  void SetQuiet() { quiet_ = true; }

  int32_t State() const { return state_.load(); }
  // Seconds since 1970 of the last completed read or write, or of the connection.
  int64_t LastActivity() const { return lastActivity_.load(); }
  boost::asio::ip::tcp::endpoint RemoteEndpoint() const;
  boost::asio::ip::tcp::endpoint LocalEndpoint() const;
  void SetRemoteEndpoint(const boost::asio::ip::tcp::endpoint& endpoint);

  boost::asio::ip::tcp::socket& Socket() { return socket_; }
  boost::asio::io_context& IoService() { return io_; }
  bool InStreamThread() const;

 protected:
  void AsyncReadSome(uint8_t* destination, size_t bytes);
  void AsyncWriteSome(const uint8_t* source, size_t bytes);
  void StampActivity();
  // For the derived destructors: no reference to the stream exists any more, so close right here.
  void CloseInDestructor(const std::string& reason, bool notify);

 private:
  void StartConnect();
  void OnConnect(const boost::system::error_code& error);
  void CloseNow(const std::string& reason, bool notify, int32_t previousState, bool logged = true);
  void SetLocalEndpoint(const boost::asio::ip::tcp::endpoint& endpoint);

  boost::asio::io_context& io_;
  std::atomic<bool> quiet_{false};
  mutable std::mutex endpointMutex_;
  boost::asio::ip::tcp::endpoint localEndpoint_;
  boost::asio::ip::tcp::endpoint remoteEndpoint_;
  std::atomic<int64_t> lastActivity_;
  boost::asio::ip::tcp::socket socket_;
  std::atomic<int32_t> state_{kStateNew};
  // Changes with every connect and close, so completions of an earlier connection are dropped.
  std::atomic<uint32_t> round_{0};
};

}  // namespace SocketNamespace
