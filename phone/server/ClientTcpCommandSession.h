#pragma once

#include <boost/asio.hpp>

#include <array>
#include <cstdint>
#include <memory>

class ReceivedPacketQueue;

// One phone connection to TCP 7991: reads frames (two-byte big-endian length counting itself,
// then the packet) one after the other and pushes each packet into the queue. Runs on the
// server's I/O thread; kept alive by its pending read.
class ClientTcpCommandSession : public std::enable_shared_from_this<ClientTcpCommandSession> {
 public:
  // The smallest frame that carries a packet: the length field and the type byte.
  static constexpr uint16_t kMinFrameLength = 3;

  ClientTcpCommandSession(boost::asio::io_context& io, ReceivedPacketQueue* queue);

  boost::asio::ip::tcp::socket& Socket() { return socket_; }
  void Start();

 private:
  void ReadLength();
  void ReadBody(uint16_t bodyLength);
  void Deliver(std::shared_ptr<uint8_t[]> body, uint16_t bodyLength);
  void Close();

  boost::asio::ip::tcp::socket socket_;
  ReceivedPacketQueue* queue_;
  std::array<uint8_t, 2> lengthField_{};
};
