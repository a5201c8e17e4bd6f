#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdexcept>

#include "libs/socket/ServerSocket.h"
#include "libs/socket/tests/SocketTestSupport.h"

using namespace SocketNamespace;
using namespace socket_test;

namespace {

// An echo server on a free loopback port that counts what it sees.
class ServerFixture : public ::testing::Test {
 protected:
  void StartServer(const ServerSocketOptions& options = ServerSocketOptions()) {
    server_ = std::make_unique<ServerSocket>(options);
    server_->SetOnConnected([this](const ServerStreamPtr& stream) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        last_ = stream;
      }
      events_.Raise("connected");
    });
    server_->Impl()->SetOnDisconnected([this](const ServerStreamPtr&) { events_.Raise("disconnected"); });
    server_->SetOnReceived([this](const ServerStreamPtr& stream, const SocketBufferPtr& package) {
      const std::string command = CommandOf(package->Data(), static_cast<size_t>(package->Length()));
      if (events_.Count("connected") == 0) events_.Raise("received before connected");
      events_.Raise("received");
      if (command == "throw") throw std::runtime_error("owner fault");
      stream->AsyncSend(package);
    });
    port_ = StartOnFreePort(*server_->Impl());
    ASSERT_NE(port_, 0);
  }

  void TearDown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      last_.reset();
    }
    server_.reset();
  }

  ServerStreamPtr Last() {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
  }

  Events events_;
  std::unique_ptr<ServerSocket> server_;
  unsigned short port_ = 0;
  std::mutex mutex_;
  ServerStreamPtr last_;
};

TEST_F(ServerFixture, EchoesPackagesAndRaisesConnectedOncePerConnection) {
  StartServer();
  RawPeer peer(port_);
  peer.Send(Package("abc", "\x01\x02"));
  EXPECT_EQ(peer.ReadCommand(), "abc");
  peer.Send(Package("def", std::string(70000, 'x')));
  EXPECT_EQ(peer.ReadCommand(), "def");
  EXPECT_TRUE(events_.WaitFor("connected", 1));
  EXPECT_TRUE(server_->Impl()->Start("127.0.0.1", port_));  // already running: nothing happens
}

TEST_F(ServerFixture, StartFailsOnAPortInUseAndForAnUnresolvableHost) {
  StartServer();
  ServerSocket second;
  EXPECT_FALSE(second.Impl()->Start("127.0.0.1", port_));
  EXPECT_FALSE(second.Impl()->IsRunning());
  EXPECT_FALSE(second.Impl()->Start("no-such-host.invalid", port_));
}

TEST_F(ServerFixture, SecondCloseRaisesNoSecondNotification) {
  StartServer();
  RawPeer peer(port_);
  ASSERT_TRUE(events_.WaitFor("connected", 1));
  ServerStreamPtr stream = Last();
  stream->Close("closed by the test", true);
  stream->Close("closed again", true);
  ASSERT_TRUE(events_.WaitFor("disconnected", 1));
  EXPECT_EQ(peer.ReadCommand(), "");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(events_.Count("disconnected"), 1);
}

TEST_F(ServerFixture, SendOnAClosedStreamReportsCodeOne) {
  StartServer();
  RawPeer peer(port_);
  ASSERT_TRUE(events_.WaitFor("connected", 1));
  ServerStreamPtr stream = Last();
  int failedCode = 0;
  stream->SetCallbacks({}, {}, [&](const ServerStreamPtr&, int code, const SocketBufferPtr&) { failedCode = code; }, {},
                       {}, {});
  stream->Close("closed by the test", true);
  auto buffer = boost::make_shared<SocketBuffer>(4);
  buffer->Append("abcd", 4);
  stream->AsyncSend(buffer);
  EXPECT_EQ(failedCode, AsioStream::kSendFailedClosed);
  EXPECT_EQ(stream->QueuedBytes(), 0);
}

TEST_F(ServerFixture, AThrowingReceivedCallbackIsLoggedAndTheConnectionGoesOn) {
  StartServer();
  RawPeer peer(port_);
  peer.Send(Package("throw", ""));
  ASSERT_TRUE(events_.WaitFor("received", 1));
  peer.Send(Package("after", ""));
  EXPECT_EQ(peer.ReadCommand(), "after");
}

TEST_F(ServerFixture, ConnectionsPastTheMaximumAreClosedUntilOneLeaves) {
  ServerSocketOptions options;
  options.maxConnections = 2;
  options.keepAliveSeconds = 0;
  StartServer(options);
  RawPeer first(port_), second(port_);
  first.Send(Package("one", ""));
  EXPECT_EQ(first.ReadCommand(), "one");
  second.Send(Package("two", ""));
  EXPECT_EQ(second.ReadCommand(), "two");
  RawPeer third(port_);
  EXPECT_EQ(third.ReadCommand(), "");
  ASSERT_TRUE(events_.WaitFor("disconnected", 1));
  EXPECT_EQ(events_.Count("connected"), 2);  // the refused one is never started

  first.Close();
  ASSERT_TRUE(events_.WaitFor("disconnected", 2));
  RawPeer fourth(port_);
  fourth.Send(Package("four", ""));
  EXPECT_EQ(fourth.ReadCommand(), "four");
}

TEST_F(ServerFixture, ConnectionsPastTheLimitOfOneAddressAreClosedWhileOtherAddressesGetIn) {
  ServerSocketOptions options;
  options.maxConnectionsPerAddress = 2;
  options.keepAliveSeconds = 0;
  StartServer(options);
  RawPeer first(port_, "127.0.0.2"), second(port_, "127.0.0.2");
  first.Send(Package("one", ""));
  EXPECT_EQ(first.ReadCommand(), "one");
  second.Send(Package("two", ""));
  EXPECT_EQ(second.ReadCommand(), "two");
  RawPeer third(port_, "127.0.0.2");
  EXPECT_EQ(third.ReadCommand(), "");
  ASSERT_TRUE(events_.WaitFor("disconnected", 1));
  RawPeer elsewhere(port_, "127.0.0.3");
  elsewhere.Send(Package("elsewhere", ""));
  EXPECT_EQ(elsewhere.ReadCommand(), "elsewhere");

  first.Close();
  ASSERT_TRUE(events_.WaitFor("disconnected", 2));
  RawPeer again(port_, "127.0.0.2");
  again.Send(Package("again", ""));
  EXPECT_EQ(again.ReadCommand(), "again");
}

// Bytes that trickle in keep a connection from being idle, but not from the package time limit;
// a connection that waits between whole packages is not held to it.
TEST_F(ServerFixture, APackageNotCompletedInTimeClosesItsConnection) {
  ServerSocketOptions options;
  options.keepAliveSeconds = 60;
  options.packageSeconds = 1;
  StartServer(options);
  RawPeer steady(port_);
  steady.Send(Package("steady", ""));
  EXPECT_EQ(steady.ReadCommand(), "steady");

  RawPeer trickle(port_);
  std::vector<uint8_t> bytes = Package("slow", std::string(1000, 's'));
  size_t sent = 0;
  while (sent < bytes.size() - 1 && !events_.WaitFor("disconnected", 1, std::chrono::milliseconds(200))) {
    if (!trickle.TrySend({bytes[sent++]})) break;
  }
  ASSERT_TRUE(events_.WaitFor("disconnected", 1)) << "still open after " << sent << " bytes";
  EXPECT_LT(sent, bytes.size() - 1);
  EXPECT_EQ(events_.Count("received"), 1);

  steady.Send(Package("later", ""));
  EXPECT_EQ(steady.ReadCommand(), "later");
}

TEST_F(ServerFixture, APackageOverTheLargestSizeClosesItsConnectionOnly) {
  ServerSocketOptions options;
  options.maxPackageSize = 64;
  StartServer(options);
  RawPeer small(port_), large(port_);
  large.Send(Package("big", std::string(60, 'x')));
  EXPECT_EQ(large.ReadCommand(), "");
  ASSERT_TRUE(events_.WaitFor("disconnected", 1));
  EXPECT_EQ(events_.Count("received"), 0);
  small.Send(Package("small", std::string(49, 'y')));  // exactly 64 bytes whole
  EXPECT_EQ(small.ReadCommand(), "small");
}

TEST_F(ServerFixture, IdleConnectionIsClosedByTheKeepAliveSweep) {
  ServerSocketOptions options;
  options.keepAliveSeconds = 1;
  StartServer(options);
  RawPeer peer(port_);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(peer.ReadCommand(), "");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_TRUE(events_.WaitFor("disconnected", 1));
}

// The owner hears of a connection on the accept thread before anything is read from it, so what it
// decides of the peer (whose it is, whether to keep it) holds from the first package on.
TEST_F(ServerFixture, TheOwnerHearsOfAConnectionBeforeItsFirstPackage) {
  StartServer();
  for (int i = 0; i < 20; ++i) {
    RawPeer peer(port_);
    peer.Send(Package("first", ""));
    EXPECT_EQ(peer.ReadCommand(), "first");
  }
  EXPECT_EQ(events_.Count("received before connected"), 0);
}

// A peer that sends and never reads what comes back: once its echoes wait unsent the server reads
// no more of it, so the peer cannot make it queue them without bound.
TEST_F(ServerFixture, APeerThatNeverReadsIsReadNoFurtherOnceItsAnswersWait) {
  ServerSocketOptions options;
  options.readPauseBytes = 64 * 1024;
  StartServer(options);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int buffer = 64 * 1024;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  const timeval stall{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &stall, sizeof stall);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port_);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::vector<uint8_t> package = Package("echo", std::string(16 * 1024, 'e'));
  int sent = 0;
  for (; sent < 4096; ++sent) {
    if (::send(fd, package.data(), package.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(package.size())) break;
  }
  EXPECT_LT(sent, 4096) << "everything sent: the server kept reading";
  EXPECT_LT(events_.Count("received"), 1024);
  EXPECT_EQ(events_.Count("disconnected"), 0);
  ::close(fd);
}

}  // namespace
