// The one way the programs open their listening sockets, plain and on an asio acceptor: a port whose
// connections of the run before still linger in TIME_WAIT is listened on again at once (a restart),
// while a port another program listens on stays refused, and the refusal names it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "core/net/EarlyListeners.h"
#include "core/net/ListeningAcceptor.h"
#include "platform/net/ListeningSocket.h"
#include "tests/support/FreePort.h"
#include "tests/support/Waiting.h"

namespace {

using boost::asio::ip::tcp;

// Whether /proc/net/tcp shows a connection in TIME_WAIT (state 06) on local port `port`.
bool TimeWaitOn(uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  char local[64];
  char wanted[8];
  std::snprintf(wanted, sizeof wanted, ":%04X", port);
  while (std::getline(table, line)) {
    unsigned state = 0;
    if (std::sscanf(line.c_str(), " %*d: %63s %*s %x", local, &state) == 2 && state == 0x06 &&
        std::string(local).find(wanted) != std::string::npos) {
      return true;
    }
  }
  return false;
}

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// One way of listening on `port` (0: any): the port it listens on, 0 when it cannot. `close` ends
// the listener again.
struct ListenWay {
  const char* name;
  std::function<uint16_t(uint16_t port)> listen;
  std::function<void()> close;
};

class ListeningAcceptorTest : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    if (plain_ >= 0) {
      ::close(plain_);
    }
  }

  ListenWay Way(int index) {
    if (index == 0) {
      return {"acceptor",
              [this](uint16_t port) -> uint16_t {
                std::string error;
                if (!ListeningAcceptor::Open(acceptor_, {tcp::v4(), port}, error)) {
                  lastError_ = error;
                  return 0;
                }
                return ListeningAcceptor::LocalPort(acceptor_);
              },
              [this] {
                boost::system::error_code ignored;
                acceptor_.close(ignored);
              }};
    }
    return {"plain socket",
            [this](uint16_t port) -> uint16_t {
              plain_ = platform::ListeningSocket::Open(INADDR_ANY, port, 4, lastError_);
              if (plain_ < 0) {
                return 0;
              }
              return port;
            },
            [this] {
              ::close(plain_);
              plain_ = -1;
            }};
  }

  // The listener's side of one connection to `port` closes first, as a program that ends does:
  // that side's socket stays in TIME_WAIT once the phone's side has closed too.
  void LeaveTimeWait(uint16_t port) {
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in to = Loopback(port);
    ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    const int listener = acceptor_.is_open() ? acceptor_.native_handle() : plain_;
    const int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    ::close(accepted);
    char byte;
    EXPECT_EQ(::recv(client, &byte, 1, 0), 0) << "the listener's close did not arrive";
    ::close(client);
    ASSERT_TRUE(corvane::test::PollUntil([port] { return TimeWaitOn(port); })) << "no TIME_WAIT on " << port;
  }

  boost::asio::io_context io_;
  tcp::acceptor acceptor_{io_};
  int plain_ = -1;
  std::string lastError_;
};

TEST_P(ListeningAcceptorTest, APortLeftInTimeWaitIsListenedOnAgainAtOnce) {
  const ListenWay way = Way(GetParam());
  const uint16_t port = way.listen(0);
  ASSERT_NE(port, 0) << way.name << ": " << lastError_;
  LeaveTimeWait(port);
  way.close();
  EXPECT_EQ(way.listen(port), port) << way.name << ": " << lastError_;
}

TEST_P(ListeningAcceptorTest, APortAnotherProgramListensOnIsRefused) {
  const ListenWay way = Way(GetParam());
  // The other program asks for address reuse too: listeners never share a port all the same.
  const int other = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = Loopback(0);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(other, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(other, 1), 0);
  ASSERT_EQ(::getsockname(other, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const std::string port = std::to_string(ntohs(address.sin_port));
  EXPECT_EQ(way.listen(ntohs(address.sin_port)), 0) << way.name;
  EXPECT_EQ(lastError_, "0.0.0.0:" + port + ": " + std::strerror(EADDRINUSE)) << way.name;
  ::close(other);
}

// A port listened on from the program's start: a phone's connection, and what it sends, made before
// any server exists wait in it; the server that opens the port takes the socket over and reads them.
TEST(EarlyListenersTest, AConnectionMadeBeforeTheServerWaitsForItAndTheServerTakesTheSocketOver) {
  const uint16_t port = static_cast<uint16_t>(corvane::test::FreeLoopbackPort());
  ASSERT_TRUE(EarlyListeners::Open(port));
  EXPECT_FALSE(EarlyListeners::Open(port)) << "a port listened on already";
  const int phone = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(port);
  ASSERT_EQ(::connect(phone, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::string sent = "登录";
  ASSERT_EQ(::send(phone, sent.data(), sent.size(), MSG_NOSIGNAL), static_cast<ssize_t>(sent.size()));

  boost::asio::io_context io;
  tcp::acceptor acceptor(io);
  std::string error;
  ASSERT_TRUE(ListeningAcceptor::Open(acceptor, {tcp::v4(), port}, error)) << error;
  tcp::socket accepted(io);
  acceptor.accept(accepted);
  std::string received(sent.size(), '\0');
  boost::asio::read(accepted, boost::asio::buffer(received));
  EXPECT_EQ(received, sent);
  EXPECT_EQ(EarlyListeners::Take(port), -1) << "the socket was handed over twice";
  ::close(phone);
}

INSTANTIATE_TEST_SUITE_P(Ways, ListeningAcceptorTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 0 ? "Acceptor" : "PlainSocket");
                         });

}  // namespace
