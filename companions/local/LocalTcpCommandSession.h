#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "core/net/ServedConnection.h"

class LocalTcpCommandServer;

// One accepted connection of the local command server: reads frames (u32 length counting the id
// and the data, u32 id, JSON data; little-endian) one after the other into the server's queue and
// writes replies. Reads run on the server's I/O thread, kept alive by the pending read; Send runs
// on the replying thread under the server's session mutex.
class LocalTcpCommandSession : public ServedConnection, public std::enable_shared_from_this<LocalTcpCommandSession> {
 public:
  // A frame must hold its id; nothing the peer sends comes near this size.
  static constexpr uint32_t kMinLength = 4;
  static constexpr uint32_t kMaxLength = 1024 * 1024;
  // A peer that stops reading must not hold the replying thread (and the session mutex) for good.
  static constexpr std::chrono::milliseconds kWriteTimeout{3000};

  LocalTcpCommandSession(boost::asio::io_context& io, LocalTcpCommandServer* server);

  boost::asio::ip::tcp::socket& Socket() override { return socket_; }
  // Joins the server's sessions and reads; the local server has no gate.
  void Start(std::unique_ptr<ConnectionGate::Ticket> place) override;
  // Writes the whole frame; true when it was written.
  bool Send(uint32_t id, const std::string& data);
  void Close();

 private:
  void ReadHead();
  void HandleReadHead(const boost::system::error_code& error);
  void HandleReadBody(const std::shared_ptr<std::string>& body, const boost::system::error_code& error);
  void End();

  boost::asio::ip::tcp::socket socket_;
  LocalTcpCommandServer* server_;
  unsigned char head_[4] = {};
};
