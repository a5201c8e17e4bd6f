#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/net/LocalDatagram.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestRoot.h"

namespace {

using platform::LocalDatagram;

constexpr uid_t kStrangerUid = 65534;  // nobody

// One datagram within a bound wait; its text, and the sender in `from`.
std::string ReceiveText(LocalDatagram& socket, LocalDatagram::Sender& from) {
  pollfd ready{socket.Fd(), POLLIN, 0};
  if (::poll(&ready, 1, 5000) != 1) {
    return "(nothing)";
  }
  uint8_t buffer[64];
  const ssize_t length = socket.Receive(buffer, sizeof buffer, from, 0);
  return length < 0 ? "(error)" : std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

TEST(LocalDatagramTest, ADatagramCarriesItsSendersUserAndCanBeAnswered) {
  const std::string path = corvane::test::TestRoot() + "/run/服务.sock";
  LocalDatagram server;
  ASSERT_TRUE(server.Bind(path));
  LocalDatagram client;
  ASSERT_TRUE(client.Bind(std::string()));
  ASSERT_TRUE(client.SendTo("ask", 3, path, 0));
  LocalDatagram::Sender from;
  EXPECT_EQ(ReceiveText(server, from), "ask");
  EXPECT_EQ(from.uid, ::geteuid());
  ASSERT_FALSE(from.address.empty());
  ASSERT_TRUE(server.SendTo("answer", 6, from.address, 0));
  EXPECT_EQ(ReceiveText(client, from), "answer");
  EXPECT_EQ(from.address, path);
  EXPECT_TRUE(LocalDatagram::IsSocketOf(path, ::geteuid()));
  server.Close();
  EXPECT_NE(::access(path.c_str(), F_OK), 0) << "the socket file outlived its socket";
}

TEST(LocalDatagramTest, OnlyAStaleSocketFileIsReplaced) {
  const std::string folder = corvane::test::TestRoot() + "/run";
  const std::string socketFile = folder + "/stale.sock";
  // A stale one, the way a crash leaves it: the file without a socket.
  {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketFile.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  LocalDatagram socket;
  EXPECT_TRUE(socket.Bind(socketFile));
  const std::string plainFile = folder + "/plain";
  std::ofstream(plainFile) << "data";
  LocalDatagram other;
  EXPECT_FALSE(other.Bind(plainFile));
  EXPECT_FALSE(LocalDatagram::IsSocketOf(plainFile, ::geteuid()));
  EXPECT_FALSE(LocalDatagram::IsSocketOf(folder + "/missing", ::geteuid()));
}

// Another user sends, once plainly and once claiming root's credentials: the receiver sees that
// user's uid, and the claim is refused by the kernel.
TEST(LocalDatagramTest, AnotherUserCannotPassForRoot) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to send as another user";
  }
  const std::string folder = corvane::test::TestRoot() + "/run";
  corvane::test::OtherUser::OpenTestRootPath(folder);
  const std::string path = folder + "/service.sock";
  LocalDatagram server;
  ASSERT_TRUE(server.Bind(path));
  ::chmod(path.c_str(), 0666);  // the credentials decide here, not the file mode
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(kStrangerUid) != 0 || ::setuid(kStrangerUid) != 0) {
      ::_exit(2);
    }
    LocalDatagram stranger;
    if (!stranger.Bind(std::string()) || !stranger.SendTo("plain", 5, path, 0)) {
      ::_exit(3);
    }
    ucred claimed{::getpid(), 0, 0};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof claimed)] = {};
    char text[] = "claim";
    iovec data{text, 5};
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    path.copy(to.sun_path, sizeof to.sun_path - 1);
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_CREDENTIALS;
    header->cmsg_len = CMSG_LEN(sizeof claimed);
    std::memcpy(CMSG_DATA(header), &claimed, sizeof claimed);
    ::_exit(::sendmsg(stranger.Fd(), &message, 0) < 0 ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no other user, 3: not sent, 4: root's credentials were taken";
  LocalDatagram::Sender from;
  EXPECT_EQ(ReceiveText(server, from), "plain");
  EXPECT_EQ(from.uid, kStrangerUid);
  pollfd ready{server.Fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&ready, 1, 0), 0) << "the claim arrived";
}

}  // namespace
