#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/log/LogRateLimit.h"

class ReceivedPacketQueue;
namespace boost::asio::ip {
class address_v4;
}  // namespace boost::asio::ip

// The phone's command server on UDP 7990: one command packet per datagram of at most 1500 bytes,
// pushed into the received-packet queue. Handlers run on the server's own I/O threads; Init and
// destruction belong to the owner's thread.
class ClientUdpCommandServer {
 public:
  static constexpr uint16_t kPort = 7990;
  static constexpr std::size_t kMaxDatagram = 1500;

  ClientUdpCommandServer();
  ~ClientUdpCommandServer();

  ClientUdpCommandServer(const ClientUdpCommandServer&) = delete;
  ClientUdpCommandServer& operator=(const ClientUdpCommandServer&) = delete;

  // Starts the threads, binds `address`:`port` (the product binds 0.0.0.0:7990) and keeps one
  // receive per thread outstanding. False, with the start error logged, when the port cannot be
  // opened; called again then, it tries the port anew on the threads already started.
  bool Init(ReceivedPacketQueue* queue, int threadCount, const boost::asio::ip::address_v4& address,
            uint16_t port = kPort);
  // The same on any address.
  bool Init(ReceivedPacketQueue* queue, int threadCount);

  uint16_t LocalPort() const;

 private:
  // The I/O service, its threads and the socket.
  struct Impl;

  void StartReceive();

  std::unique_ptr<Impl> impl_;
  ReceivedPacketQueue* queue_ = nullptr;
  platform::LogRateLimit dropLog_{5, std::chrono::seconds(1)};
};
