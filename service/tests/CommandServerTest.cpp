#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "phone/tests/LoopbackPeer.h"
#include "service/CommandServer.h"

namespace {

// The main program's side: one socket on 127.0.0.1 that sends commands and takes the replies.
class Client {
 public:
  Client() : fd_(loopback::BindUdp(port_)) {}
  ~Client() { ::close(fd_); }
  uint16_t port() const { return port_; }

  void Send(const std::string& datagram, uint16_t to) {
    const sockaddr_in address = loopback::Address(to);
    ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }

  // The next reply within the wait, with the port it came from; empty when none came.
  std::string Receive(uint16_t& from, int waitMs = loopback::kWaitMs) {
    if (!loopback::Readable(fd_, waitMs)) {
      return std::string();
    }
    char buffer[2048];
    sockaddr_in sender{};
    socklen_t size = sizeof sender;
    const ssize_t length = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &size);
    from = ntohs(sender.sin_port);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
  }

 private:
  uint16_t port_ = 0;
  int fd_;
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

  std::string Rport() const { return std::to_string(client_.port()); }

  CommandServer server_{0};
  Client client_;
  std::thread loop_;
};

TEST_F(CommandServerTest, ACommandIsAnsweredFromTheCommandPort) {
  client_.Send(JsonDatagram(R"({"act":2,"cmd":6,"rport":)" + Rport() + "}"), server_.Port());
  uint16_t from = 0;
  EXPECT_EQ(client_.Receive(from), "{\n   \"code\" : 0\n}\n");
  EXPECT_EQ(from, server_.Port());
}

TEST_F(CommandServerTest, ADatagramOverTheLimitIsDroppedWholeAndTheNextIsTaken) {
  // Not cut to 1024 bytes and run: a cut text would still be a command.
  client_.Send(JsonDatagram(R"({"act":2,"cmd":6,"rport":)" + Rport() + "}", 1025), server_.Port());
  client_.Send(JsonDatagram(R"({"act":-6,"hwid":"","rport":)" + Rport() + "}", 1024), server_.Port());
  uint16_t from = 0;
  EXPECT_EQ(client_.Receive(from), "{\n   \"code\" : 1\n}\n");
  EXPECT_EQ(client_.Receive(from, 300), "") << "the long datagram was answered";
}

TEST_F(CommandServerTest, BadInputHasNoEffectAndTheNextCommandIsAnswered) {
  using namespace std::string_literals;
  for (const std::string& bad : {"\x02\x80"s, "\x00\xB0"s, "\x00\xC5"s, "\x00"s, "\x01"s, "\x01[1]"s,
                                 "\x01{\"act\":\"2\",\"rport\":"s + Rport() + "}",
                                 "\x01{\"act\":7,\"rport\":"s + Rport() + "}", "\x01{\"act\":2,\"cmd\":6}"s}) {
    client_.Send(bad, server_.Port());
  }
  client_.Send(JsonDatagram(R"({"act":-6,"hwid":"","rport":)" + Rport() + "}"), server_.Port());
  uint16_t from = 0;
  EXPECT_EQ(client_.Receive(from), "{\n   \"code\" : 1\n}\n");
  EXPECT_EQ(client_.Receive(from, 300), "");
  EXPECT_TRUE(server_.Running());
}

TEST_F(CommandServerTest, TheStopCommandEndsTheReceivingLoop) {
  client_.Send(std::string("\x00\xFF", 2), server_.Port());
  loop_.join();
  EXPECT_FALSE(server_.Running());
  loop_ = std::thread([] {});
}

}  // namespace
