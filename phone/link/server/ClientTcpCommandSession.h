#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/net/ConnectionGate.h"
#include "core/net/Ipv4Address.h"
#include "core/net/ServedConnection.h"

class ReceivedPacketQueue;

// One phone connection to TCP 7991: reads frames (two-byte big-endian length counting itself,
// then the packet) one after the other and pushes each packet into the queue. A connection that
// completes no frame within the idle limit is closed, unless its idle exemption keeps it (then the
// limit is looked at again one limit later). A connection whose packet the queue dropped
// (a stranger's flood) is read on only after a pause, so that it cannot keep the server's thread,
// which reads the teacher's commands too, busy. Every packet carries the connection's number, so
// that the session knows the connection a phone logged in on. Its handlers run on the server's I/O
// threads, one at a time (a strand); kept alive by its pending read or pause.
class ClientTcpCommandSession : public ServedConnection, public std::enable_shared_from_this<ClientTcpCommandSession> {
 public:
  // The smallest frame that carries a packet: the length field and the type byte.
  static constexpr uint16_t kMinFrameLength = 3;
  // What one read asks of the socket: a command, and often the next ones, arrive whole in one read.
  // Longer frames read their rest into their own packet.
  static constexpr std::size_t kReadSize = 4096;
  // The wait before reading on after the queue dropped one of the connection's packets.
  static constexpr std::chrono::milliseconds kPauseAfterDrop{10};

  // Whether the connection numbered so stays open past its idle limit; none: it never does.
  using IdleExemption = std::function<bool(uint64_t connection)>;

  ClientTcpCommandSession(boost::asio::io_context& io, ReceivedPacketQueue* queue,
                          std::chrono::milliseconds idleLimit, IdleExemption idleExemption = IdleExemption());

  boost::asio::ip::tcp::socket& Socket() override { return socket_; }
  // Starts reading; the connection keeps its place at the server through `ticket` while open.
  void Start(std::unique_ptr<ConnectionGate::Ticket> ticket) override;

 private:
  using Clock = std::chrono::steady_clock;

  // Both addresses of the connection, which every packet carries; false (and closed) when unreadable.
  bool ReadAddresses();
  // Reads what the socket has, after the start of a frame kept from the read before.
  void Read();
  // Reads on, after a pause when a packet was dropped since the last read.
  void ReadOn();
  // Cuts the complete frames out of what was read and reads on.
  void TakeFrames();
  // Reads the rest of a frame longer than one read into its packet, then reads on.
  void ReadRestOfBody(std::shared_ptr<uint8_t[]> body, uint16_t bodyLength, std::size_t have);
  // False when the connection was closed (the queue has stopped).
  bool Deliver(std::shared_ptr<uint8_t[]> body, uint16_t bodyLength);
  // Waits until `deadline`, then closes the connection unless a frame was completed since the
  // wait began, in which case it waits on from that frame.
  void WatchIdle(Clock::time_point deadline);
  void Close();

  boost::asio::strand<boost::asio::io_context::executor_type> strand_;
  boost::asio::ip::tcp::socket socket_;
  boost::asio::steady_timer idle_;
  boost::asio::steady_timer pause_;
  bool dropped_ = false;
  const std::chrono::milliseconds idleLimit_;
  const IdleExemption idleExemption_;
  Clock::time_point lastFrame_;
  ReceivedPacketQueue* queue_;
  Ipv4Address peerIp_;
  Ipv4Address localIp_;
  const uint64_t connection_;
  // Bytes read and not yet delivered: always the start of a frame.
  std::array<uint8_t, kReadSize> received_{};
  std::size_t kept_ = 0;
  std::unique_ptr<ConnectionGate::Ticket> ticket_;
};
