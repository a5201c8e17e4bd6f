#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/time.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ini/IniFile.h"
#include "tests/support/FreePort.h"
#include "tests/support/ResidentMemory.h"
#include "update/protocol/ProtocolMessage.h"
#include "update/protocol/ServerClient.pb.h"
#include "update/protocol/UpdateCommands.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/cycle/UpdateCycle.h"
#include "update/service/endpoints/EndpointLimits.h"
#include "update/service/endpoints/UptodateZMQServer.h"
#include "update/service/endpoints/ZmtpPeer.h"
#include "update/service/packages/DownloadThreads.h"

namespace {

std::string ZmtpFrame(uint8_t flags, const std::string& body) {
  std::string frame(1, static_cast<char>(flags | 0x02));
  for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>(uint64_t{body.size()} >> shift);
  return frame + body;
}

// A confirm the endpoint always answers (its key is no key), serialized in exactly `bytes` bytes.
std::string ConfirmOfSize(size_t bytes) {
  veskupdate::server::app::ConfirmMessage confirm;
  confirm.set_updateconfirm(true);
  size_t keyLength = bytes;
  std::string serialized;
  for (int round = 0; round < 4; ++round) {
    confirm.set_appkey(std::string(keyLength, 'k'));
    serialized = ProtocolMessage::Serialize(confirm);
    keyLength -= serialized.size() - bytes;
  }
  return serialized;
}

// A DEALER spoken byte by byte, as an attacker can: ZMTP 3.0, NULL mechanism.
class RawDealer {
 public:
  explicit RawDealer(int port, bool greet = true, const std::string& socketType = "DEALER")
      : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // Small buffers, so that what the kernel takes off the sender's hands, and holds of what it
    // does not read, stay close to what the endpoint has read and sent.
    const int buffer = 64 * 1024;
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    std::string greeting(64, '\0');
    greeting[0] = '\xff';
    greeting[9] = '\x7f';
    greeting[10] = 3;
    std::memcpy(&greeting[12], "NULL", 4);
    const std::string ready =
        std::string("\x05READY\x0bSocket-Type\0\0\0", 21) + static_cast<char>(socketType.size()) + socketType;
    if (greet) {
      connected_ = connected_ && Send(greeting + std::string("\x04", 1) + static_cast<char>(ready.size()) + ready);
    }
  }
  ~RawDealer() { ::close(fd_); }
  bool Connected() const { return connected_; }
  bool Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }
  // Sends `bytes` again and again, never reading, until the endpoint has taken nothing for 2 s or
  // `limit` bytes are out; the bytes sent.
  size_t Flood(const std::string& bytes, size_t limit) {
    const timeval stall{2, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &stall, sizeof stall);
    size_t sent = 0;
    while (sent < limit) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    return sent;
  }
  // True when the endpoint closes the connection within `seconds` (what it sent is skipped).
  bool ClosedWithin(int seconds) {
    pollfd wait{fd_, POLLIN, 0};
    char chunk[4096];
    while (::poll(&wait, 1, seconds * 1000) == 1) {
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return true;
    }
    return false;
  }
  bool SendMessage(const std::vector<std::string>& parts) {
    std::string frames;
    for (size_t i = 0; i < parts.size(); ++i) frames += ZmtpFrame(i + 1 < parts.size() ? 1 : 0, parts[i]);
    return Send(frames);
  }
  // The first part of the next message, "" when the endpoint closed the connection first or 30 s
  // passed.
  std::string ReceiveCommand() {
    std::string bytes;
    pollfd wait{fd_, POLLIN, 0};
    while (::poll(&wait, 1, 30000) == 1) {
      char chunk[4096];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return "";
      bytes.append(chunk, static_cast<size_t>(n));
      // The endpoint's greeting and READY come first.
      size_t at = 64;
      while (bytes.size() >= at + 2) {
        const auto flags = static_cast<uint8_t>(bytes[at]);
        const size_t head = flags & 0x02 ? 9 : 2;
        if (bytes.size() < at + head) break;
        uint64_t size = 0;
        for (size_t i = 1; i < head; ++i) size = size << 8 | static_cast<uint8_t>(bytes[at + i]);
        if (bytes.size() < at + head + size) break;
        if (!(flags & 0x04)) return bytes.substr(at + head, size);
        at += head + size;
      }
    }
    return "";
  }

 private:
  int fd_;
  bool connected_ = false;
};

class ZmqEndpointTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(EndpointLimits()); }
  void Start(const EndpointLimits& limits) {
    endpoint_.reset();
    port_ = corvane::test::FreeLoopbackPort();
    std::filesystem::create_directories(std::filesystem::path(UpdateFolders::ServiceIniPath()).parent_path());
    ASSERT_TRUE(platform::IniFile::WriteString(UpdateFolders::ServiceIniPath(), "VeskUpdate", "ListenPort",
                                               std::to_string(port_)));
    endpoint_ = std::make_unique<UptodateZMQServer>(downloads_, limits);
    ASSERT_EQ(endpoint_->Init(), 0);
  }
  void TearDown() override { endpoint_.reset(); }

  // A connection the endpoint answers, once it listens.
  std::unique_ptr<RawDealer> Answered() {
    for (int attempt = 0; attempt < 100; ++attempt) {
      auto dealer = std::make_unique<RawDealer>(port_);
      if (dealer->Connected()) return dealer;
      ::usleep(50000);
    }
    return nullptr;
  }
  // True when the endpoint answers a confirm on a fresh connection.
  bool StillServes() {
    auto dealer = Answered();
    return dealer && dealer->SendMessage({UpdateCommands::UPDATE_CMD_CONFIRM, ConfirmOfSize(100)}) &&
           dealer->ReceiveCommand() == UpdateCommands::UPDATE_CMD_CONFIRM_REP;
  }

  DownloadThreads downloads_{&UpdateCycle::DownloadProgram};
  int port_ = 0;
  std::unique_ptr<UptodateZMQServer> endpoint_;
};

// A REQ socket puts an empty part before its request and would wait for ever for an answer the
// endpoint does not give: it is refused at its greeting, and the sockets that are served are served.
TEST_F(ZmqEndpointTest, AReqSocketIsRefusedAtItsGreeting) {
  ASSERT_TRUE(Answered());
  const struct {
    const char* socketType;
    bool served;
  } cases[] = {{"REQ", false}, {"PUB", false}, {"DEALER", true}, {"ROUTER", true}};
  for (const auto& c : cases) {
    RawDealer peer(port_, true, c.socketType);
    ASSERT_TRUE(peer.Connected()) << c.socketType;
    ASSERT_TRUE(peer.SendMessage({UpdateCommands::UPDATE_CMD_CONFIRM, ConfirmOfSize(100)})) << c.socketType;
    EXPECT_EQ(peer.ReceiveCommand(), c.served ? UpdateCommands::UPDATE_CMD_CONFIRM_REP : "") << c.socketType;
  }
}

// Parts of 512 KiB, each flagged MORE, for ever: the connection is closed once the message passes
// 1 MiB, and the endpoint's memory does not follow what the peer sends.
TEST_F(ZmqEndpointTest, AMessageThatNeverEndsIsCutOffAtItsBound) {
  auto attacker = Answered();
  ASSERT_TRUE(attacker);
  const size_t before = corvane::test::ResidentBytes();
  const std::string part = ZmtpFrame(1, std::string(512 * 1024, 'm'));
  size_t sent = 0;
  while (sent < (size_t{256} << 20) && attacker->Send(part)) sent += part.size();
  EXPECT_LT(sent, size_t{32} << 20) << "the endpoint kept reading an unfinished message";
  EXPECT_LT(corvane::test::ResidentBytes(), before + (size_t{64} << 20));
  EXPECT_TRUE(StillServes());
}

TEST_F(ZmqEndpointTest, AMessageIsBoundedAsAWholeWhateverItsParts) {
  const std::string confirm = UpdateCommands::UPDATE_CMD_CONFIRM;
  const size_t bound = UptodateZMQServer::kMaxMessageSize;
  const struct {
    const char* name;
    std::vector<std::string> parts;
    bool answered;
  } cases[] = {
      // Every frame has a head of nine bytes here.
      {"two parts just within", {confirm, ConfirmOfSize(bound - 18 - confirm.size())}, true},
      {"two parts one byte over", {confirm, ConfirmOfSize(bound - 17 - confirm.size())}, false},
      {"a single part over", {std::string(bound + 1, 'c')}, false},
      {"many small parts over", std::vector<std::string>(bound / 1000, std::string(1000, 's')), false},
      {"more parts than are kept", {confirm, ConfirmOfSize(100), "y", "z"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto dealer = Answered();
    ASSERT_TRUE(dealer);
    dealer->SendMessage(c.parts);
    EXPECT_EQ(dealer->ReceiveCommand(), c.answered ? UpdateCommands::UPDATE_CMD_CONFIRM_REP : "");
  }
  EXPECT_TRUE(StillServes());
}

TEST_F(ZmqEndpointTest, APeerThatBreaksTheProtocolIsClosed) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"reserved flag bits", std::string("\x40\x01x", 3)},
      {"a command flagged MORE", std::string("\x05\x05\x04PING", 7)},
      {"ERROR", std::string("\x04\x06\x05" "ERROR", 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto dealer = Answered();
    ASSERT_TRUE(dealer);
    dealer->Send(c.bytes + ZmtpFrame(1, UpdateCommands::UPDATE_CMD_CONFIRM) + ZmtpFrame(0, ConfirmOfSize(100)));
    EXPECT_EQ(dealer->ReceiveCommand(), "");
  }
}

// Held connections cost the service memory and a place: one left idle, or with its greeting, a
// frame or a message unfinished, is closed at its time.
TEST_F(ZmqEndpointTest, IdleAndUnfinishedConnectionsAreClosedInTime) {
  EndpointLimits limits;
  limits.idle = std::chrono::seconds(3);
  limits.unfinished = std::chrono::seconds(1);
  Start(limits);
  auto idle = Answered();
  ASSERT_TRUE(idle);
  auto silent = std::make_unique<RawDealer>(port_, false);
  auto halfGreeting = std::make_unique<RawDealer>(port_, false);
  halfGreeting->Send(std::string("\xff", 1));
  auto halfFrame = Answered();
  halfFrame->Send(std::string("\x02\x00\x00\x00\x00\x00\x10\x00\x00", 9) + std::string(1000, 'f'));
  auto halfMessage = Answered();
  halfMessage->SendMessage({UpdateCommands::UPDATE_CMD_CONFIRM});
  halfMessage->Send(ZmtpFrame(1, "more to come"));
  for (auto* unfinished : {silent.get(), halfGreeting.get(), halfFrame.get(), halfMessage.get()}) {
    EXPECT_TRUE(unfinished->ClosedWithin(10));
  }
  EXPECT_TRUE(idle->ClosedWithin(10));
  EXPECT_TRUE(StillServes());
}

// A peer that sends heartbeats and never reads the answers is read no further once its answers
// wait unread: it cannot make the endpoint queue them without bound.
TEST_F(ZmqEndpointTest, APeerThatNeverReadsItsAnswersIsReadNoFurther) {
  auto flooder = Answered();
  ASSERT_TRUE(flooder);
  std::string pings;
  for (int i = 0; i < 1000; ++i) pings += std::string("\x04\x0a\x04PING\x00\x00ctx", 12);
  const size_t before = corvane::test::ResidentBytes();
  const size_t sent = flooder->Flood(pings, size_t{256} << 20);
  EXPECT_LT(sent, size_t{16} << 20) << "the endpoint kept reading while its answers went unread";
  EXPECT_LT(corvane::test::ResidentBytes(), before + (size_t{32} << 20));
  EXPECT_TRUE(StillServes());
}

}  // namespace
