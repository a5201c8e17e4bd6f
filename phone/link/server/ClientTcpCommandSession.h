#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

#include "phone/link/server/ConnectionGate.h"

class ReceivedPacketQueue;

// One phone connection to TCP 7991: reads frames (two-byte big-endian length counting itself,
// then the packet) one after the other and pushes each packet into the queue. A connection that
// completes no frame within the idle limit is closed. Its handlers run on the server's I/O
// threads, one at a time (a strand); kept alive by its pending read.
class ClientTcpCommandSession : public std::enable_shared_from_this<ClientTcpCommandSession> {
 public:
  // The smallest frame that carries a packet: the length field and the type byte.
  static constexpr uint16_t kMinFrameLength = 3;

  ClientTcpCommandSession(boost::asio::io_context& io, ReceivedPacketQueue* queue,
                          std::chrono::milliseconds idleLimit);

  boost::asio::ip::tcp::socket& Socket() { return socket_; }
  // Starts reading; the connection keeps its place at the server through `ticket` while open.
  void Start(std::unique_ptr<ConnectionGate::Ticket> ticket);

 private:
  void ReadLength();
  void ReadBody(uint16_t bodyLength);
  void Deliver(std::shared_ptr<uint8_t[]> body, uint16_t bodyLength);
  // (Re)starts the wait for the next complete frame.
  void WatchIdle();
  void Close();

  boost::asio::strand<boost::asio::io_context::executor_type> strand_;
  boost::asio::ip::tcp::socket socket_;
  boost::asio::steady_timer idle_;
  const std::chrono::milliseconds idleLimit_;
  ReceivedPacketQueue* queue_;
  std::array<uint8_t, 2> lengthField_{};
  std::unique_ptr<ConnectionGate::Ticket> ticket_;
};
