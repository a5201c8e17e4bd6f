#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/socket/ServerSocketImpl.h"
#include "libs/socket/SocketPackage.h"

namespace socket_test {

// Counts named events raised on the library's threads and lets the test wait for them.
class Events {
 public:
  void Raise(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counts_[name];
    changed_.notify_all();
  }
  int Count(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return counts_[name];
  }
  bool WaitFor(const std::string& name, int count, std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return counts_[name] >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, int> counts_;
};

// A loopback port that nothing listens on right now.
inline unsigned short FreePort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor(io, boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
  return acceptor.local_endpoint().port();
}

// Starts the server on a free loopback port; probes again when another program took the port between
// the probe and the start. The port, or 0 when no start succeeded.
inline unsigned short StartOnFreePort(SocketNamespace::ServerSocketImpl& server) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    const unsigned short port = FreePort();
    if (server.Start("127.0.0.1", port)) return port;
  }
  return 0;
}

inline std::vector<uint8_t> Package(const std::string& command, const std::string& payload) {
  SocketNamespace::SocketPackage package;
  package.PackMessage(command, payload.data(), payload.size());
  return std::vector<uint8_t>(package.Data(), package.Data() + package.Length());
}

inline std::string CommandOf(const uint8_t* data, size_t length) {
  SocketNamespace::PackageParts parts;
  SocketNamespace::SocketPackage::Split(data, length, parts);
  return parts.Command();
}

// A plain blocking peer for the server tests.
class RawPeer {
 public:
  // `from` is the loopback address the connection comes from (any of 127/8).
  explicit RawPeer(unsigned short port, const std::string& from = "127.0.0.1") : socket_(io_) {
    socket_.open(boost::asio::ip::tcp::v4());
    socket_.bind(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address_v4(from), 0));
    socket_.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), port));
  }
  void Send(const std::vector<uint8_t>& bytes) { boost::asio::write(socket_, boost::asio::buffer(bytes)); }
  // False once the server has closed the connection.
  bool TrySend(const std::vector<uint8_t>& bytes) {
    boost::system::error_code error;
    boost::asio::write(socket_, boost::asio::buffer(bytes), error);
    return !error;
  }
  // The command of the next package, or "" when the server closed the connection.
  std::string ReadCommand() {
    uint8_t head[9];
    boost::system::error_code error;
    boost::asio::read(socket_, boost::asio::buffer(head), error);
    if (error) return "";
    const uint32_t body = (uint32_t{head[1]} << 24) | (uint32_t{head[2]} << 16) | (uint32_t{head[3]} << 8) | head[4];
    std::vector<uint8_t> package(head, head + 9);
    package.resize(9 + body + 1);
    boost::asio::read(socket_, boost::asio::buffer(package.data() + 9, body + 1), error);
    if (error) return "";
    return CommandOf(package.data(), package.size());
  }
  void Close() {
    boost::system::error_code ignored;
    socket_.close(ignored);
  }

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_;
};

}  // namespace socket_test
