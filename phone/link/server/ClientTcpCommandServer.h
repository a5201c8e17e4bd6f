#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/net/ConnectionLimitedServer.h"

class ReceivedPacketQueue;
namespace boost::asio::ip {
class address_v4;
}  // namespace boost::asio::ip

// What one sender may hold of the command server: connections from one address and in all, and
// how long a connection may go without a complete frame before it is closed (unless the server's
// idle exemption keeps it).
struct CommandConnectionLimits {
  std::size_t perAddress = 16;
  std::size_t total = 256;
  std::chrono::milliseconds idle{60000};
};

// The phone's command server on TCP 7991: accepts connections within its limits and reads
// length-framed command packets from each into the received-packet queue. All handlers run on the
// server's own I/O threads; Init and destruction belong to the owner's thread.
class ClientTcpCommandServer {
 public:
  static constexpr uint16_t kPort = 7991;

  explicit ClientTcpCommandServer(const CommandConnectionLimits& limits = CommandConnectionLimits());
  ~ClientTcpCommandServer();

  ClientTcpCommandServer(const ClientTcpCommandServer&) = delete;
  ClientTcpCommandServer& operator=(const ClientTcpCommandServer&) = delete;

  // Whether a connection that has sent no complete frame for the idle limit stays open all the
  // same (one its owner knows for the logged-in phone's), by the number its packets carry. Asked on
  // the server's I/O threads each time a connection's idle limit runs out. Set before Init.
  using IdleExemption = std::function<bool(uint64_t connection)>;
  void SetIdleExemption(IdleExemption exemption);

  // Starts the threads and listens on `address`:`port` (the product listens on any address, port
  // 7991). False, with the start error logged, when the port cannot be opened; called again then,
  // it tries the port anew on the threads already started.
  bool Init(ReceivedPacketQueue* queue, int threadCount, const boost::asio::ip::address_v4& address,
            uint16_t port = kPort);
  // The same on any address.
  bool Init(ReceivedPacketQueue* queue, int threadCount);

  // The port listened on (useful when Init was given port 0).
  uint16_t LocalPort() const;

 private:
  ReceivedPacketQueue* queue_ = nullptr;
  const CommandConnectionLimits limits_;
  IdleExemption idleExemption_;
  // Last: its connections go before what they use.
  ConnectionLimitedServer server_;
};
