#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/LoopbackPeer.h"

namespace {

sockaddr_in Bound(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  return address;
}

TEST(LoopbackPeerTest, OwnConnectionBelongsToThisUser) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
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
  // A connection that does not exist has no owner.
  EXPECT_FALSE(platform::LoopbackPeer::TcpOwner(peer.sin_addr.s_addr, ntohs(peer.sin_port), server.sin_addr.s_addr,
                                                static_cast<uint16_t>(ntohs(server.sin_port) + 1), owner));
  ::close(client);
  ::close(listener);
}

}  // namespace
