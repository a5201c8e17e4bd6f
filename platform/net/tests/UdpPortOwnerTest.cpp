#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/net/UdpPortOwner.h"

namespace {

constexpr uid_t kNobody = 65534;

// A UDP socket on 127.0.0.1 at `port` (0: any free one) that lets other sockets share the port.
int BindShared(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

uint16_t PortOf(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

TEST(UdpPortOwnerTest, OwnSocketBelongsToThisUserAndAClosedOneToNobody) {
  const int fd = BindShared(0);
  ASSERT_GE(fd, 0);
  const uint16_t port = PortOf(fd);
  uid_t owner = 12345;
  ASSERT_TRUE(platform::UdpPortOwner(port, owner));
  EXPECT_EQ(owner, ::geteuid());
  ::close(fd);
  EXPECT_FALSE(platform::UdpPortOwner(port, owner));
}

TEST(UdpPortOwnerTest, APortSharedWithAnotherUserHasNoOwner) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to bind as another user";
  }
  const int fd = BindShared(0);
  ASSERT_GE(fd, 0);
  const uint16_t port = PortOf(fd);
  int ready[2];
  int done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    char result = (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && BindShared(port) >= 0) ? 1 : 0;
    (void)!::write(ready[1], &result, 1);
    (void)!::read(done[0], &result, 1);
    ::_exit(0);
  }
  char bound = 0;
  ASSERT_EQ(::read(ready[0], &bound, 1), 1);
  uid_t owner = 12345;
  const bool known = platform::UdpPortOwner(port, owner);
  (void)!::write(done[1], "x", 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(bound, 1) << "the second socket could not share the port";
  EXPECT_FALSE(known);
  ::close(fd);
}

}  // namespace
