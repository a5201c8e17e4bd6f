// What one sender may hold of the command server on TCP 7991: connections per address and in all,
// the idle limit, and accepting again after a failed accept without spinning.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/address_v4.hpp>

#include "phone/link/packet/CommandPacket.h"
#include "phone/link/queue/ReceivedPacketQueue.h"
#include "phone/link/server/ClientTcpCommandServer.h"
#include "phone/tests/LoopbackPeer.h"
#include "tests/support/DescriptorExhaustion.h"
#include "tests/support/Waiting.h"

namespace {

using boost::asio::ip::address_v4;
using std::chrono::milliseconds;

const std::vector<uint8_t> kFrame = {0x00, 0x04, 0x00, 0x00};

int ConnectFrom(const char* source, uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from = loopback::Address(0);
  ::inet_pton(AF_INET, source, &from.sin_addr);
  ::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from);
  const sockaddr_in to = loopback::Address(port);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True when the server closes the connection within `waitMs`.
bool ClosedWithin(int fd, int waitMs) {
  if (!loopback::Readable(fd, waitMs)) {
    return false;
  }
  uint8_t byte;
  return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class CommandServerLimitsTest : public ::testing::Test {
 protected:
  void Start(const CommandConnectionLimits& limits) {
    server_ = std::make_unique<ClientTcpCommandServer>(limits);
    ASSERT_TRUE(server_->Init(&queue_, 1, address_v4::any(), 0));
  }

  void TearDown() override {
    for (const int fd : open_) {
      ::close(fd);
    }
  }

  // A connection from `source` that the server keeps: its frame reaches the queue.
  bool Kept(const char* source) {
    const int fd = ConnectFrom(source, server_->LocalPort());
    open_.push_back(fd);
    loopback::SendAll(fd, kFrame);
    ReceivedPacket entry;
    for (int waited = 0; waited < 5000; waited += 10) {
      if (queue_.Pop(entry, false)) {
        return entry.peerIp.ToString() == source;
      }
      std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
  }

  bool Refused(const char* source) {
    const int fd = ConnectFrom(source, server_->LocalPort());
    open_.push_back(fd);
    return ClosedWithin(fd, 5000);
  }

  ReceivedPacketQueue queue_;
  std::unique_ptr<ClientTcpCommandServer> server_;
  std::vector<int> open_;
};

TEST_F(CommandServerLimitsTest, ConnectionsAboveTheCapsAreClosedAtOnce) {
  CommandConnectionLimits limits;
  limits.perAddress = 3;
  limits.total = 5;
  Start(limits);
  struct Step {
    const char* source;
    bool kept;
  };
  const Step steps[] = {
      {"127.0.0.1", true},  {"127.0.0.1", true}, {"127.0.0.1", true},
      {"127.0.0.1", false},  // the address's cap
      {"127.0.0.2", true},  {"127.0.0.2", true},
      {"127.0.0.3", false},  // the cap in all
  };
  for (const Step& step : steps) {
    EXPECT_EQ(step.kept ? Kept(step.source) : !Refused(step.source), step.kept) << step.source;
  }
  // A closed connection gives its place back.
  ::close(open_.front());
  open_.erase(open_.begin());
  bool kept = false;
  for (int attempt = 0; attempt < 50 && !kept; ++attempt) {
    std::this_thread::sleep_for(milliseconds(20));
    kept = Kept("127.0.0.3");
  }
  EXPECT_TRUE(kept);
}

TEST_F(CommandServerLimitsTest, AConnectionWithoutACompleteFrameIsClosedAfterTheIdleLimit) {
  CommandConnectionLimits limits;
  limits.idle = milliseconds(400);
  Start(limits);
  const int silent = ConnectFrom("127.0.0.1", server_->LocalPort());
  const int trickle = ConnectFrom("127.0.0.1", server_->LocalPort());
  const int busy = ConnectFrom("127.0.0.1", server_->LocalPort());
  open_ = {silent, trickle, busy};
  const std::vector<uint8_t> longFrame = {0x00, 0x20, 0x01};  // announces 30 bytes, sends one a time
  loopback::SendAll(trickle, longFrame);
  for (int i = 0; i < 12; ++i) {
    loopback::SendAll(busy, kFrame);
    loopback::SendAll(trickle, {0x20});
    std::this_thread::sleep_for(milliseconds(100));
  }
  EXPECT_TRUE(ClosedWithin(silent, 0));
  EXPECT_TRUE(ClosedWithin(trickle, 0));
  EXPECT_FALSE(ClosedWithin(busy, 0)) << "frames keep a connection open";
  EXPECT_TRUE(ClosedWithin(busy, 5000)) << "and silence closes it";
}

// The logged-in phone's own connection outlives the idle limit for as long as its owner keeps it;
// a stranger's silent connection is still closed.
TEST_F(CommandServerLimitsTest, AnExemptConnectionOutlivesTheIdleLimitUntilItsExemptionEnds) {
  CommandConnectionLimits limits;
  limits.idle = milliseconds(300);
  server_ = std::make_unique<ClientTcpCommandServer>(limits);
  std::atomic<uint64_t> kept{CommandPacket::kDatagram};
  server_->SetIdleExemption([&kept](uint64_t connection) { return connection == kept.load(); });
  ASSERT_TRUE(server_->Init(&queue_, 1, address_v4::any(), 0));
  // The phone's frame comes first, so its idle limit runs out before the stranger's.
  const int phone = ConnectFrom("127.0.0.1", server_->LocalPort());
  const int stranger = ConnectFrom("127.0.0.2", server_->LocalPort());
  open_ = {phone, stranger};
  loopback::SendAll(phone, kFrame);
  ReceivedPacket entry;
  ASSERT_TRUE(corvane::test::PollUntil([&] { return queue_.Pop(entry, false); }));
  kept = entry.connection;
  loopback::SendAll(stranger, kFrame);
  ASSERT_TRUE(corvane::test::PollUntil([&] { return queue_.Pop(entry, false); }));

  EXPECT_TRUE(ClosedWithin(stranger, 5000)) << "the stranger's silence is not cut";
  EXPECT_FALSE(ClosedWithin(phone, 0)) << "the phone's connection went with the stranger's";
  EXPECT_FALSE(ClosedWithin(phone, 700)) << "the phone's connection went after more than twice the limit";
  loopback::SendAll(phone, kFrame);
  ASSERT_TRUE(corvane::test::PollUntil([&] { return queue_.Pop(entry, false); })) << "the kept connection is not read";
  kept = CommandPacket::kDatagram;
  EXPECT_TRUE(ClosedWithin(phone, 5000)) << "the connection outlives its exemption";
}

TEST_F(CommandServerLimitsTest, AFailedAcceptWaitsAndAcceptsOnceDescriptorsAreBack) {
  Start(CommandConnectionLimits());
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  open_.push_back(fd);
  {
    corvane::test::DescriptorExhaustion exhausted;
    const sockaddr_in to = loopback::Address(server_->LocalPort());
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    const double before = CpuSeconds();
    std::this_thread::sleep_for(milliseconds(1000));
    EXPECT_LT(CpuSeconds() - before, 0.5) << "the accept loop spins";
  }
  loopback::SendAll(fd, kFrame);
  ReceivedPacket entry;
  bool delivered = false;
  for (int waited = 0; waited < 5000 && !delivered; waited += 10) {
    delivered = queue_.Pop(entry, false);
    std::this_thread::sleep_for(milliseconds(10));
  }
  EXPECT_TRUE(delivered);
}

}  // namespace
