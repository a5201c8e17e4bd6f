#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FileServer;

// One connection of the file transfer server. Kept alive by its pending operation; runs on the
// server's thread. A frame's body is passed on in pieces of at most kPieceSize bytes as they
// arrive, so memory stays bounded whatever length the phone announces.
class FileSession : public std::enable_shared_from_this<FileSession> {
 public:
  static constexpr std::size_t kHeadSize = 36;
  static constexpr std::size_t kKeySize = 32;
  static constexpr std::size_t kPieceSize = 64 * 1024;

  FileSession(boost::asio::io_context& service, FileServer* server);

  boost::asio::ip::tcp::socket& Socket() { return socket_; }

  void Start();
  void HandleReadHead(const boost::system::error_code& error);
  void HandleReadBody(std::size_t length, const boost::system::error_code& error);
  void Close();

 private:
  void ReadBodyPiece();
  std::string HeadKey() const;

  boost::asio::ip::tcp::socket socket_;
  std::array<uint8_t, kHeadSize> head_{};
  FileServer* server_;
  // The key of the last complete head; empty until the first frame. A head that breaks off
  // half-way must not decide which transfer the connection's end closes.
  std::string key_;
  uint64_t bodyLeft_ = 0;
  std::vector<uint8_t> piece_;
};
