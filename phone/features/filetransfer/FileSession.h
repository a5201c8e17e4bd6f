#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "phone/link/server/ConnectionGate.h"

class FileServer;

// One connection of the file transfer server. Holds no buffer of its own: a frame's body is read
// as it arrives, at most kPieceSize bytes at a time, into the reading thread's one buffer and
// passed on at once, so that what a connection costs stays small whatever length a head announces
// and however many connections wait. A head that names no registered transfer, and a wait for
// bytes longer than the idle limit, close the connection. Its handlers run on the server's threads,
// one at a time (a strand); kept alive by its pending read.
class FileSession : public std::enable_shared_from_this<FileSession> {
 public:
  static constexpr std::size_t kHeadSize = 36;
  static constexpr std::size_t kKeySize = 32;
  static constexpr std::size_t kPieceSize = 64 * 1024;

  FileSession(boost::asio::io_context& service, FileServer* server, std::chrono::milliseconds idleLimit);

  boost::asio::ip::tcp::socket& Socket() { return socket_; }

  // Starts reading; the connection keeps its place at the server through `ticket` while open.
  void Start(std::unique_ptr<ConnectionGate::Ticket> ticket);
  // Closes a connection that was refused, with a reset: nothing of it lingers.
  void Reset();

 private:
  void ReadHead();
  void HandleReadHead(const boost::system::error_code& error);
  // Waits until body bytes have arrived, then reads them.
  void AwaitBody();
  void HandleReadBody(const boost::system::error_code& error);
  // Closes the connection unless bytes arrive within the idle limit; every wait for bytes begins one.
  void WatchIdle();
  void Close();
  std::string HeadKey() const;

  boost::asio::strand<boost::asio::io_context::executor_type> strand_;
  boost::asio::ip::tcp::socket socket_;
  boost::asio::steady_timer idle_;
  const std::chrono::milliseconds idleLimit_;
  std::array<uint8_t, kHeadSize> head_{};
  FileServer* server_;
  // The key of the last complete head that named a registered transfer; empty until the first
  // such frame. A head that breaks off half-way must not decide which transfer the connection's
  // end closes.
  std::string key_;
  uint64_t bodyLeft_ = 0;
  std::unique_ptr<ConnectionGate::Ticket> ticket_;
};
