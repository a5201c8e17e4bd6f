#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#include "platform/net/LoopbackPeer.h"

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody

sockaddr_in Bound(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  return address;
}

// A listener on 127.0.0.1 at a free port.
int Listen(int backlog) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, backlog) != 0) {
    ::close(listener);
    return -1;
  }
  return listener;
}

bool TrustedAcceptedPeer(int accepted) {
  sockaddr_in peer{};
  socklen_t size = sizeof peer;
  ::getpeername(accepted, reinterpret_cast<sockaddr*>(&peer), &size);
  const sockaddr_in local = Bound(accepted);
  return platform::LoopbackPeer::IsTrustedTcpPeer(peer.sin_addr.s_addr, ntohs(peer.sin_port), local.sin_addr.s_addr,
                                                  ntohs(local.sin_port));
}

// The listener's side of the connection from `peer`, as the kernel lists it now.
platform::LoopbackPeer::Side ListenerSide(const sockaddr_in& server, const sockaddr_in& peer) {
  std::ifstream table("/proc/net/tcp");
  uid_t owner = 0;
  return platform::LoopbackPeer::TcpSideInTable(table, server.sin_addr.s_addr, ntohs(server.sin_port),
                                                peer.sin_addr.s_addr, ntohs(peer.sin_port), owner);
}

TEST(LoopbackPeerTest, OwnConnectionBelongsToThisUser) {
  const int listener = Listen(1);
  ASSERT_GE(listener, 0);
  const sockaddr_in server = Bound(listener);
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&server), sizeof server), 0);
  const sockaddr_in peer = Bound(client);

  uid_t owner = 12345;
  ASSERT_TRUE(platform::LoopbackPeer::TcpOwner(peer.sin_addr.s_addr, ntohs(peer.sin_port), server.sin_addr.s_addr,
                                               ntohs(server.sin_port), owner));
  EXPECT_EQ(owner, ::geteuid());
  EXPECT_TRUE(platform::LoopbackPeer::IsTrustedTcpPeer(peer.sin_addr.s_addr, ntohs(peer.sin_port),
                                                       server.sin_addr.s_addr, ntohs(server.sin_port)));
  // Until the listener accepts, its side has no socket that could name its owner.
  EXPECT_FALSE(platform::LoopbackPeer::IsTrustedTcpListener(server.sin_addr.s_addr, ntohs(server.sin_port),
                                                            peer.sin_addr.s_addr, ntohs(peer.sin_port),
                                                            std::chrono::milliseconds(20)));
  const int accepted = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(accepted, 0);
  EXPECT_TRUE(platform::LoopbackPeer::IsTrustedTcpListener(server.sin_addr.s_addr, ntohs(server.sin_port),
                                                           peer.sin_addr.s_addr, ntohs(peer.sin_port)));
  // A connection that does not exist has no owner, also where a listener holds its local end.
  EXPECT_FALSE(platform::LoopbackPeer::TcpOwner(peer.sin_addr.s_addr, ntohs(peer.sin_port), server.sin_addr.s_addr,
                                                static_cast<uint16_t>(ntohs(server.sin_port) + 1), owner));
  EXPECT_EQ(platform::LoopbackPeer::CheckTcpListener(server.sin_addr.s_addr, ntohs(server.sin_port),
                                                     peer.sin_addr.s_addr,
                                                     static_cast<uint16_t>(ntohs(peer.sin_port) + 1),
                                                     std::chrono::milliseconds(20)),
            platform::LoopbackPeer::Listener::kRefused)
      << "not accepted in time, not closed";
  ::close(accepted);
  ::close(client);
  ::close(listener);
}

// A check asked while the listener is still on its way to accepting waits for the accept.
TEST(LoopbackPeerTest, AListenerThatAcceptsWithinTheWaitIsTrusted) {
  const int listener = Listen(1);
  ASSERT_GE(listener, 0);
  const sockaddr_in server = Bound(listener);
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&server), sizeof server), 0);
  const sockaddr_in peer = Bound(client);
  auto trusted = std::async(std::launch::async, [&] {
    return platform::LoopbackPeer::IsTrustedTcpListener(server.sin_addr.s_addr, ntohs(server.sin_port),
                                                        peer.sin_addr.s_addr, ntohs(peer.sin_port),
                                                        std::chrono::seconds(10));
  });
  const int accepted = ::accept(listener, nullptr, nullptr);
  EXPECT_TRUE(trusted.get());
  ::close(accepted);
  ::close(client);
  ::close(listener);
}

// A listener that accepts and closes at once leaves its side in FIN_WAIT2, which the kernel lists
// under root without a socket: whoever ran it, that row must not pass for root's listener.
TEST(LoopbackPeerTest, AListenerThatClosedAtOnceIsNotTrusted) {
  const struct {
    const char* name;
    uid_t user;
  } cases[] = {{"this user's", ::geteuid()}, {"another user's", kOtherUser}};
  for (const auto& c : cases) {
    if (c.user != ::geteuid() && ::geteuid() != 0) {
      std::printf("skipped %s listener: needs root to listen as another user\n", c.name);
      continue;
    }
    const int listener = Listen(1);
    ASSERT_GE(listener, 0);
    const sockaddr_in server = Bound(listener);
    const pid_t child = ::fork();
    if (child == 0) {
      const bool ran = c.user == ::geteuid() || (::setgid(c.user) == 0 && ::setuid(c.user) == 0);
      const int accepted = ran ? ::accept(listener, nullptr, nullptr) : -1;
      ::_exit(accepted >= 0 && ::close(accepted) == 0 ? 0 : 1);
    }
    ::close(listener);
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&server), sizeof server), 0) << c.name;
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(status, 0) << c.name << " listener did not accept and close";
    const sockaddr_in peer = Bound(client);
    EXPECT_EQ(ListenerSide(server, peer), platform::LoopbackPeer::Side::kClosed) << c.name;
    EXPECT_FALSE(platform::LoopbackPeer::IsTrustedTcpListener(server.sin_addr.s_addr, ntohs(server.sin_port),
                                                              peer.sin_addr.s_addr, ntohs(peer.sin_port)))
        << c.name;
    ::close(client);
  }
}

// Rows as the kernel writes them for the side 127.0.0.1:40000 of a connection to 127.0.0.1:7996:
// only an established, open socket names its owner.
TEST(LoopbackPeerTest, OnlyAnOpenEstablishedSocketNamesItsOwner) {
  const char* heading =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
  using Side = platform::LoopbackPeer::Side;
  const struct {
    const char* name;
    const char* row;
    Side side;
    uid_t owner;  // for an open side
  } cases[] = {
      {"established and open",
       "   0: 0100007F:9C40 0100007F:1F3C 01 00000000:00000000 00:00000000 00000000  1000        0 4242 1 0 20 4 30\n",
       Side::kOpen, 1000},
      {"closed, waiting for the other end's close (listed under root)",
       "   0: 0100007F:9C40 0100007F:1F3C 05 00000000:00000000 03:00000F9A 00000000     0        0 0 3 0\n",
       Side::kClosed, 0},
      {"closed on both ends",
       "   0: 0100007F:9C40 0100007F:1F3C 06 00000000:00000000 03:00000F9A 00000000     0        0 0 3 0\n",
       Side::kClosed, 0},
      {"still open, the other end has closed",
       "   0: 0100007F:9C40 0100007F:1F3C 08 00000000:00000000 00:00000000 00000000  1000        0 4242 1 0\n",
       Side::kClosed, 0},
      {"established, not accepted yet",
       "   0: 0100007F:9C40 0100007F:1F3C 01 00000000:00000000 00:00000000 00000000  1000        0 0 1 0\n",
       Side::kNotAccepted, 0},
      {"handshake not ended",
       "   0: 0100007F:9C40 0100007F:1F3C 03 00000000:00000000 02:00000064 00000000     0        0 0 2 0\n",
       Side::kNotAccepted, 0},
      {"another connection of the same port",
       "   0: 0100007F:9C40 0100007F:1F3D 01 00000000:00000000 00:00000000 00000000  1000        0 4242 1 0\n",
       Side::kAbsent, 0},
      {"a row cut short", "   0: 0100007F:9C40 0100007F:1F3C 01 00000000:00000000 00:00000000 00000000  1000\n",
       Side::kAbsent, 0},
  };
  for (const auto& c : cases) {
    std::istringstream table(std::string(heading) + c.row);
    uid_t owner = 12345;
    EXPECT_EQ(platform::LoopbackPeer::TcpSideInTable(table, htonl(INADDR_LOOPBACK), 40000, htonl(INADDR_LOOPBACK),
                                                     7996, owner),
              c.side)
        << c.name;
    if (c.side == Side::kOpen) {
      EXPECT_EQ(owner, c.owner) << c.name;
    }
  }
}

// Another user fills the backlog of an endpoint that is busy (accepts nothing yet) with clients
// that connect and close at once, and with some that stay; a client of this user stays too. When
// the endpoint gets to them, only this user's client counts as trusted.
TEST(LoopbackPeerTest, ClientsOfAnotherUserThatCloseAtOnceAreNotTrusted) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to connect as another user";
  }
  constexpr int kClosing = 24;
  constexpr int kStaying = 4;
  const int listener = Listen(kClosing + kStaying + 4);
  ASSERT_GE(listener, 0);
  const sockaddr_in server = Bound(listener);
  int done[2];
  int connected[2];
  ASSERT_EQ(::pipe(done), 0);
  ASSERT_EQ(::pipe(connected), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    char count = 0;
    if (::setgid(kOtherUser) == 0 && ::setuid(kOtherUser) == 0) {
      for (int i = 0; i < kClosing + kStaying; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0) {
          ++count;
        }
        if (i < kClosing) {
          ::close(fd);
        }
      }
    }
    (void)!::write(connected[1], &count, 1);
    (void)!::read(done[0], &count, 1);  // the staying clients stay until the test is done
    ::_exit(0);
  }
  char count = 0;
  ASSERT_EQ(::read(connected[0], &count, 1), 1);
  ASSERT_EQ(count, kClosing + kStaying) << "the other user's clients could not connect";
  const int own = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(own, reinterpret_cast<const sockaddr*>(&server), sizeof server), 0);

  int trusted = 0;
  for (int i = 0; i < kClosing + kStaying + 1; ++i) {
    const int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    trusted += TrustedAcceptedPeer(accepted) ? 1 : 0;
    ::close(accepted);
  }
  (void)!::write(done[1], "x", 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(trusted, 1) << "only this user's own client may count as trusted";
  ::close(own);
  ::close(listener);
}

}  // namespace
