#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <utility>

#include "platform/net/LocalDatagram.h"
#include "service/CommandServer.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"

namespace {

constexpr int kWaitMs = 5000;
constexpr uid_t kOtherUser = 65534;  // nobody

// The main program's side: a socket at an address of the kernel's choosing that sends commands
// and takes the replies with their sender's uid.
class Client {
 public:
  explicit Client(std::string path) : path_(std::move(path)) { socket_.Bind(std::string()); }

  bool Send(const std::string& datagram) { return socket_.SendTo(datagram.data(), datagram.size(), path_, 0); }

  // The next reply within the wait, with its sender's uid; empty when none came.
  std::string Receive(uid_t& from, int waitMs = kWaitMs) {
    pollfd ready{socket_.Fd(), POLLIN, 0};
    if (::poll(&ready, 1, waitMs) != 1) {
      return std::string();
    }
    uint8_t buffer[2048];
    platform::LocalDatagram::Sender sender;
    const ssize_t length = socket_.Receive(buffer, sizeof buffer, sender, 0);
    from = sender.uid;
    return length > 0 ? std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length))
                      : std::string();
  }

 private:
  std::string path_;
  platform::LocalDatagram socket_;
};

// A JSON command padded with spaces (still the same JSON) to exactly `size` bytes.
std::string JsonDatagram(const std::string& json, std::size_t size = 0) {
  std::string datagram = "\x01" + json;
  if (datagram.size() < size) {
    datagram.append(size - datagram.size(), ' ');
  }
  return datagram;
}

class CommandServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Listen());
    server_.CreateCommandQueue();
    server_.StartCommandProcessThread();
    loop_ = std::thread([this] { server_.EnqueueCommandPacket(); });
  }
  void TearDown() override {
    server_.Stop();
    loop_.join();
  }

  const std::string path_ = corvane::test::TestRoot() + "/run/CorvaneService.sock";
  CommandServer server_{path_};
  Client client_{path_};
  std::thread loop_;
};

TEST_F(CommandServerTest, ACommandIsAnsweredToItsSenderFromTheServicesUser) {
  client_.Send(JsonDatagram(R"({"act":2,"cmd":6})"));
  uid_t from = 12345;
  EXPECT_EQ(client_.Receive(from), "{\n   \"code\" : 0\n}\n");
  EXPECT_EQ(from, ::geteuid());
}

TEST_F(CommandServerTest, ADatagramOverTheLimitIsDroppedWholeAndTheNextIsTaken) {
  // Not cut to 1024 bytes and run: a cut text would still be a command.
  client_.Send(JsonDatagram(R"({"act":2,"cmd":6})", 1025));
  client_.Send(JsonDatagram(R"({"act":-6,"hwid":""})", 1024));
  uid_t from = 0;
  EXPECT_EQ(client_.Receive(from), "{\n   \"code\" : 1\n}\n");
  EXPECT_EQ(client_.Receive(from, 300), "") << "the long datagram was answered";
}

TEST_F(CommandServerTest, BadInputHasNoEffectAndTheNextCommandIsAnswered) {
  using namespace std::string_literals;
  for (const std::string& bad : {"\x02\x80"s, "\x00\xB0"s, "\x00\xC5"s, "\x00"s, "\x01"s, "\x01[1]"s,
                                 "\x01{\"act\":\"2\"}"s, "\x01{\"act\":7}"s, ""s}) {
    client_.Send(bad);
  }
  client_.Send(JsonDatagram(R"({"act":-6,"hwid":""})"));
  uid_t from = 0;
  EXPECT_EQ(client_.Receive(from), "{\n   \"code\" : 1\n}\n");
  EXPECT_EQ(client_.Receive(from, 300), "");
  EXPECT_TRUE(server_.Running());
}

TEST_F(CommandServerTest, TheStopCommandEndsTheReceivingLoopAndTakesTheSocketFileAway) {
  client_.Send(std::string("\x00\xFF", 2));
  loop_.join();
  EXPECT_FALSE(server_.Running());
  EXPECT_NE(::access(path_.c_str(), F_OK), 0);
  loop_ = std::thread([] {});
}

// Another user reaches the socket file (its folder is open here) and sends a command and the stop
// command: neither is run, and the next command of ours is answered by a running service.
TEST_F(CommandServerTest, CommandsOfAnotherUserAreNotRun) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to send as another user";
  }
  // The credentials decide here, not the file modes.
  corvane::test::OtherUser::OpenTestRootPath(corvane::test::TestRoot() + "/run");
  ::chmod(path_.c_str(), 0666);
  const uint64_t droppedBefore = server_.DroppedDatagrams();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) {
      ::_exit(2);
    }
    Client stranger(path_);
    const bool sent = stranger.Send(JsonDatagram(R"({"act":-6,"hwid":""})")) &&
                      stranger.Send(std::string("\x00\xFF", 2));
    uid_t from = 0;
    ::_exit(!sent ? 3 : stranger.Receive(from, 1000).empty() ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no other user, 3: not sent, 4: answered";
  EXPECT_TRUE(corvane::test::PollUntil([&] { return server_.DroppedDatagrams() == droppedBefore + 2; }));
  client_.Send(JsonDatagram(R"({"act":2,"cmd":6})"));
  uid_t from = 0;
  EXPECT_EQ(client_.Receive(from), "{\n   \"code\" : 0\n}\n");
  EXPECT_TRUE(server_.Running());
}

}  // namespace
