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

#include "core/net/ConnectionGate.h"
#include "core/net/ServedConnection.h"

class FileServer;
class FileTransfer;

// One connection of the file transfer server. Holds no buffer of its own: a frame's body is read
// as it arrives, at most kPieceSize bytes at a time, into the reading thread's one buffer and
// passed on at once, so that what a connection costs stays small whatever length a head announces
// and however many connections wait. A head that names no registered transfer closes the
// connection; so does a first such head that has not come within the first-head limit, and a time
// of the idle limit without progress (a whole head, or kLeastProgress bytes of a body), so that a
// trickle keeps no connection. Its first registered head moves it to the places of connections
// that named a transfer. It writes a transfer only while no other connection does (a head or body
// for one that another writes closes it), and its end closes the transfer it writes, whose
// progress the phone is then told. Its handlers run on the server's threads, one at a time (a strand); kept
// alive by its pending read.
class FileSession : public ServedConnection, public std::enable_shared_from_this<FileSession> {
 public:
  static constexpr std::size_t kHeadSize = 36;
  static constexpr std::size_t kKeySize = 32;
  static constexpr std::size_t kPieceSize = 64 * 1024;
  static constexpr uint64_t kLeastProgress = 16 * 1024;

  FileSession(boost::asio::io_context& service, FileServer* server, std::chrono::milliseconds idleLimit,
              std::chrono::milliseconds firstHeadLimit);

  boost::asio::ip::tcp::socket& Socket() override { return socket_; }

  // Starts reading; the connection keeps its place at the server through `ticket` while open.
  void Start(std::unique_ptr<ConnectionGate::Ticket> ticket) override;

 private:
  void ReadHead();
  void HandleReadHead(const boost::system::error_code& error);
  // Waits until body bytes have arrived, then reads them.
  void AwaitBody();
  void HandleReadBody(const boost::system::error_code& error);
  // Closes the connection unless it makes progress within `limit` from now.
  void WatchProgress(std::chrono::milliseconds limit);
  void Close();
  std::string HeadKey() const;
  // True while this connection writes the transfer it named last; closes the connection otherwise.
  bool KeepWriting();

  boost::asio::strand<boost::asio::io_context::executor_type> strand_;
  boost::asio::ip::tcp::socket socket_;
  boost::asio::steady_timer idle_;
  const std::chrono::milliseconds idleLimit_;
  const std::chrono::milliseconds firstHeadLimit_;
  // Body bytes since the last progress counted.
  uint64_t unprogressed_ = 0;
  std::array<uint8_t, kHeadSize> head_{};
  FileServer* server_;
  // This connection's number among the server's (FileTransfer::TakeWriter).
  const uint64_t number_;
  // The transfer named by the last complete head that named a registered one, and its key; none
  // until the first such frame. A head that breaks off half-way must not decide which transfer the
  // connection's end closes, and the end closes it only while this connection writes it.
  std::shared_ptr<FileTransfer> transfer_;
  std::string key_;
  bool named_ = false;
  uint64_t bodyLeft_ = 0;
  std::unique_ptr<ConnectionGate::Ticket> ticket_;
};
