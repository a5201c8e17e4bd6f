#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/address_v4.hpp>

#include "phone/link/packet/CommandPacket.h"
#include "phone/link/queue/ReceivedPacketQueue.h"
#include "phone/link/server/ClientTcpCommandServer.h"
#include "phone/link/server/ClientUdpCommandServer.h"
#include "phone/tests/LoopbackPeer.h"
#include "tests/support/LogCapture.h"

namespace {

using boost::asio::ip::address_v4;

// Takes the next entry, waiting at most a few seconds.
bool Next(ReceivedPacketQueue& queue, ReceivedPacket& entry, int waitMs = 10000) {
  for (int waited = 0; waited <= waitMs; waited += 10) {
    if (queue.Pop(entry, false)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::vector<uint8_t> Bytes(const ReceivedPacket& entry) {
  return std::vector<uint8_t>(entry.data.get(), entry.data.get() + entry.length);
}

class TcpServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Init(&queue_, 1, address_v4::loopback(), 0)); }

  ReceivedPacketQueue queue_;
  ClientTcpCommandServer server_;
};

TEST_F(TcpServerTest, AFrameDeliversItsPacketWithBothAddresses) {
  const int fd = loopback::ConnectTcp(server_.LocalPort());
  loopback::SendAll(fd, {0x00, 0x06, 0x01, 0x7B, 0x7D, 0x0A});
  ReceivedPacket entry;
  ASSERT_TRUE(Next(queue_, entry));
  EXPECT_EQ(Bytes(entry), (std::vector<uint8_t>{0x01, 0x7B, 0x7D, 0x0A}));
  EXPECT_EQ(entry.peerIp.ToString(), "127.0.0.1");
  EXPECT_EQ(entry.localIp.ToString(), "127.0.0.1");
  EXPECT_NE(entry.connection, CommandPacket::kDatagram);
  ::close(fd);
}

// The session knows the connection a phone logged in on by the number its packets carry.
TEST_F(TcpServerTest, EachConnectionsPacketsCarryItsOwnNumber) {
  std::vector<uint64_t> numbers;
  for (int connection = 0; connection < 2; ++connection) {
    const int fd = loopback::ConnectTcp(server_.LocalPort());
    loopback::SendAll(fd, {0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00});
    for (int frame = 0; frame < 2; ++frame) {
      ReceivedPacket entry;
      ASSERT_TRUE(Next(queue_, entry));
      numbers.push_back(entry.connection);
    }
    ::close(fd);
  }
  EXPECT_NE(numbers[0], CommandPacket::kDatagram);
  EXPECT_EQ(numbers[0], numbers[1]);
  EXPECT_NE(numbers[1], numbers[2]);
  EXPECT_EQ(numbers[2], numbers[3]);
}

TEST_F(TcpServerTest, FramesAreCutAtTheirLengthsWhateverTheSegments) {
  const int fd = loopback::ConnectTcp(server_.LocalPort());
  // Two frames in one write, then one frame a byte at a time.
  loopback::SendAll(fd, {0x00, 0x04, 0x00, 0xC1, 0x00, 0x05, 0x01, 0x7B, 0x7D});
  const std::vector<uint8_t> split = {0x00, 0x04, 0x00, 0x00};
  for (uint8_t byte : split) {
    loopback::SendAll(fd, {byte});
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const std::vector<std::vector<uint8_t>> expected = {{0x00, 0xC1}, {0x01, 0x7B, 0x7D}, {0x00, 0x00}};
  for (const auto& packet : expected) {
    ReceivedPacket entry;
    ASSERT_TRUE(Next(queue_, entry));
    EXPECT_EQ(Bytes(entry), packet);
  }
  ReceivedPacket extra;
  EXPECT_FALSE(Next(queue_, extra, 200));
  ::close(fd);
}

TEST_F(TcpServerTest, BadFramesCloseOnlyTheirConnection) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"length 0", {0x00, 0x00, 0x01}},
      {"length 1", {0x00, 0x01}},
      {"length 2", {0x00, 0x02, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    const int fd = loopback::ConnectTcp(server_.LocalPort());
    loopback::SendAll(fd, c.bytes);
    ASSERT_TRUE(loopback::Readable(fd)) << c.name;
    uint8_t byte;
    EXPECT_LE(::recv(fd, &byte, 1, 0), 0) << c.name << ": the server must close the connection";
    ::close(fd);
  }
  ReceivedPacket entry;
  EXPECT_FALSE(Next(queue_, entry, 200));

  const int fd = loopback::ConnectTcp(server_.LocalPort());
  loopback::SendAll(fd, {0x00, 0x04, 0x00, 0x00});
  ASSERT_TRUE(Next(queue_, entry));
  EXPECT_EQ(Bytes(entry), (std::vector<uint8_t>{0x00, 0x00}));
  ::close(fd);
}

TEST_F(TcpServerTest, AFrameCutShortIsDiscarded) {
  const int fd = loopback::ConnectTcp(server_.LocalPort());
  loopback::SendAll(fd, {0xFF, 0xFF, 0x01, 0x7B});  // announces 65,533 bytes, sends two
  ::close(fd);
  ReceivedPacket entry;
  EXPECT_FALSE(Next(queue_, entry, 300));
}

TEST(TcpServerDropTest, AConnectionWhosePacketIsDroppedIsReadOnAfterItsPause) {
  // Packets marked 0xDD are dropped, as the program drops a stranger's over-long text.
  ReceivedPacketQueue queue;
  queue.SortBy([](const ReceivedPacket& entry) {
    return entry.length > 1 && entry.data[1] == 0xDD ? PacketLane::kDropped : PacketLane::kPhone;
  });
  ClientTcpCommandServer server;
  ASSERT_TRUE(server.Init(&queue, 1, address_v4::loopback(), 0));
  const int fd = loopback::ConnectTcp(server.LocalPort());
  loopback::SendAll(fd, {0x00, 0x04, 0x01, 0xDD, 0x00, 0x04, 0x01, 0x01});
  loopback::SendAll(fd, {0x00, 0x04, 0x01, 0xDD});
  loopback::SendAll(fd, {0x00, 0x04, 0x01, 0x02});
  for (const uint8_t marker : {0x01, 0x02}) {
    ReceivedPacket entry;
    ASSERT_TRUE(Next(queue, entry)) << "packet " << int{marker};
    EXPECT_EQ(Bytes(entry), (std::vector<uint8_t>{0x01, marker}));
  }
  ReceivedPacket extra;
  EXPECT_FALSE(Next(queue, extra, 200));
  ::close(fd);
}

TEST_F(TcpServerTest, ASecondServerOnTheSamePortFailsToStart) {
  ReceivedPacketQueue queue;
  ClientTcpCommandServer second;
  EXPECT_FALSE(second.Init(&queue, 1, address_v4::loopback(), server_.LocalPort()));
}

class UdpServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Init(&queue_, 1, address_v4::loopback(), 0)); }

  ReceivedPacketQueue queue_;
  ClientUdpCommandServer server_;
};

TEST_F(UdpServerTest, ADatagramIsOnePacketWithTheAnyLocalText) {
  loopback::SendDatagram(server_.LocalPort(), {0x00, 0x00});
  ReceivedPacket entry;
  ASSERT_TRUE(Next(queue_, entry));
  EXPECT_EQ(Bytes(entry), (std::vector<uint8_t>{0x00, 0x00}));
  EXPECT_EQ(entry.peerIp.ToString(), "127.0.0.1");
  EXPECT_EQ(entry.localIp.ToString(), "0.0.0.0");
  EXPECT_EQ(entry.connection, CommandPacket::kDatagram);
}

TEST_F(UdpServerTest, EmptyAndOversizeDatagramsAreDroppedAndReceivingGoesOn) {
  loopback::SendDatagram(server_.LocalPort(), {});
  loopback::SendDatagram(server_.LocalPort(), std::vector<uint8_t>(1501, 0x01));
  loopback::SendDatagram(server_.LocalPort(), std::vector<uint8_t>(1500, 0x00));
  ReceivedPacket entry;
  ASSERT_TRUE(Next(queue_, entry));
  EXPECT_EQ(entry.length, 1500);
  EXPECT_EQ(entry.data[0], 0x00);
  EXPECT_FALSE(Next(queue_, entry, 200));
}

TEST_F(UdpServerTest, DropsAreLoggedAtABoundedRate) {
  corvane::test::LogCapture log;
  for (int i = 0; i < 200; ++i) {
    loopback::SendDatagram(server_.LocalPort(), std::vector<uint8_t>(1600, 0x01));
  }
  loopback::SendDatagram(server_.LocalPort(), {0x00, 0x00});
  ReceivedPacket entry;
  ASSERT_TRUE(Next(queue_, entry));
  std::size_t lines = 0;
  for (const std::string& line : log.Lines()) {
    lines += line.find("dropped datagram") != std::string::npos;
  }
  EXPECT_GT(lines, 0u);
  EXPECT_LE(lines, 15u) << "200 drops would have made 200 lines";
}

TEST_F(UdpServerTest, ASecondServerOnTheSamePortFailsToStart) {
  ReceivedPacketQueue queue;
  ClientUdpCommandServer second;
  EXPECT_FALSE(second.Init(&queue, 1, address_v4::loopback(), server_.LocalPort()));
}

}  // namespace
