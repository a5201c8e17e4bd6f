#pragma once

#include <boost/asio.hpp>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class ReceivedPacketQueue;

// The phone's command server on TCP 7991: accepts any number of connections and reads
// length-framed command packets from each into the received-packet queue. All handlers run on the
// server's own I/O threads; Init and destruction belong to the owner's thread.
class ClientTcpCommandServer {
 public:
  static constexpr uint16_t kPort = 7991;

  ClientTcpCommandServer();
  ~ClientTcpCommandServer();

  ClientTcpCommandServer(const ClientTcpCommandServer&) = delete;
  ClientTcpCommandServer& operator=(const ClientTcpCommandServer&) = delete;

  // Starts the threads and listens on `address`:`port` (the product listens on any address, port
  // 7991). False, with the start error logged, when the port cannot be opened.
  bool Init(ReceivedPacketQueue* queue, int threadCount,
            const boost::asio::ip::address_v4& address = boost::asio::ip::address_v4::any(),
            uint16_t port = kPort);

  // The port listened on (useful when Init was given port 0).
  uint16_t LocalPort() const;

 private:
  void StartAccept();

  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::vector<std::thread> threads_;
  ReceivedPacketQueue* queue_ = nullptr;
};
