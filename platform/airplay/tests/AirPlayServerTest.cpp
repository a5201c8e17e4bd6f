#include "platform/airplay/AirPlayServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/airplay/SenderFrame.h"
#include "tests/support/FreePort.h"

namespace airplaylib {
namespace {

AirPlayServiceDescriptor* CreateNothing(const char*) { return nullptr; }
void DestroyNothing(AirPlayServiceDescriptor*) {}
int PublishNothing(const char*, const char*, const char*, const AirPlayTxtItem*, int, int) { return 1; }
int RemoveNothing(const char*) { return 1; }

// A port nobody listens on now.
int Connect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{20, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

class AirPlayServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = corvane::test::FreeLoopbackPort();
    ::setenv("CORVANE_AIRPLAY_SENDER_PORT", std::to_string(port_).c_str(), 1);
    AirPlayServerConfig config{};
    config.device_name = "Corvane_1";
    config.device_uuid = "u";
    server_ = std::make_unique<AirPlayServer>(
        config, SenderOperations::Callbacks{CreateNothing, DestroyNothing, PublishNothing, RemoveNothing}, 8, 0, 0);
    ASSERT_EQ(0, server_->Start());
  }
  void TearDown() override {
    server_.reset();
    ::unsetenv("CORVANE_AIRPLAY_SENDER_PORT");
  }
  // The reply's header, or "" when the library closed the connection instead.
  static std::string Reply(int fd) {
    SenderFrame frame;
    std::string error;
    return SenderFrame::Read(fd, frame, error) == SenderFrame::ReadResult::kFrame ? frame.header : "";
  }
  int port_ = 0;
  std::unique_ptr<AirPlayServer> server_;
};

TEST_F(AirPlayServerTest, ASenderIsAnsweredFrameByFrame) {
  int fd = Connect(port_);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(SenderFrame::Write(fd, "{\"op\":\"info\"}", nullptr, 0));
    EXPECT_NE(std::string::npos, Reply(fd).find("\"name\":\"Corvane_1\""));
  }
  ::close(fd);
}

TEST_F(AirPlayServerTest, BadFramesCloseOnlyTheirConnection) {
  // Nesting past the reader's depth: 1,200 brackets once threw out of the connection thread.
  const std::string bad[] = {"{\"op\":", "{\"op\":\"format_disk\"}", "[]", "{\"no\":1}", std::string(1200, '['),
                             "{\"op\":\"info\",\"x\":" + std::string(1200, '[') + std::string(1200, ']') + "}"};
  for (const std::string& header : bad) {
    SCOPED_TRACE(header);
    int fd = Connect(port_);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SenderFrame::Write(fd, header, nullptr, 0));
    EXPECT_EQ("", Reply(fd));
    ::close(fd);
  }
  int longFd = Connect(port_);
  ASSERT_GE(longFd, 0);
  const unsigned char tooLong[4] = {0x00, 0x01, 0x00, 0x01};
  ASSERT_EQ(4, ::send(longFd, tooLong, 4, MSG_NOSIGNAL));
  EXPECT_EQ("", Reply(longFd));
  ::close(longFd);

  int fd = Connect(port_);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SenderFrame::Write(fd, "{\"op\":\"calls\"}", nullptr, 0));
  EXPECT_NE(std::string::npos, Reply(fd).find("\"start\""));
  ::close(fd);
}

TEST_F(AirPlayServerTest, ASenderOfAnotherUserIsClosedAtOnce) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to connect as another user";
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As "nobody": the library must close without reading a frame.
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) {
      ::_exit(2);
    }
    const int fd = Connect(port_);
    if (fd < 0) {
      ::_exit(3);
    }
    char byte = 0;
    ::_exit(::recv(fd, &byte, 1, 0) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST_F(AirPlayServerTest, WithoutAPortThereIsNoEndpoint) {
  server_.reset();
  ::unsetenv("CORVANE_AIRPLAY_SENDER_PORT");
  AirPlayServerConfig config{};
  AirPlayServer server(config, SenderOperations::Callbacks{CreateNothing, DestroyNothing, PublishNothing, RemoveNothing},
                       8, 0, 0);
  EXPECT_EQ(0, server.Start());
  EXPECT_EQ(-1, Connect(port_));
  ::setenv("CORVANE_AIRPLAY_SENDER_PORT", "70000", 1);
  AirPlayServer badPort(config, SenderOperations::Callbacks{CreateNothing, DestroyNothing, PublishNothing, RemoveNothing}, 8, 0, 0);
  EXPECT_EQ(-1, badPort.Start());
}

}  // namespace
}  // namespace airplaylib
