#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "companions/local/LocalCommandProtocolHandler.h"
#include "companions/local/LocalPacketQueue.h"
#include "companions/local/LocalTcpCommandServer.h"
#include "companions/local/LocalTcpCommandSession.h"
#include "companions/tests/LocalPeer.h"
#include "tests/support/DescriptorExhaustion.h"
#include "tests/support/LogCapture.h"

using corvane::test::LogCapture;

namespace {

// The local command server, its queue and its worker wired as NetworkController wires them, on
// an ephemeral port. The hotspot is closed and no phone is there; the commands to them are counted.
class LocalCommandServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handler_ = std::make_unique<LocalCommandProtocolHandler>(
        [this](int id, const std::string& data) { return server_.Response(id, data); });
    LocalCommandProtocolHandler::Controls controls;
    controls.closeHotspot = [this] { ++closes_; };
    controls.hotspot = [] { return LocalCommandProtocolHandler::HotspotState(); };
    controls.kickClient = [this] { ++kicks_; };
    controls.isClientConnected = [] { return false; };
    controls.clientName = [] { return std::string(); };
    handler_->UseControls(controls);
    ASSERT_TRUE(handler_->Start(&queue_, 1));
    ASSERT_TRUE(server_.Init(&queue_, 1, 0));
    port_ = server_.LocalPort();
  }
  void TearDown() override { handler_->Stop(); }

  // A connected peer, once the server has taken it into its sessions.
  std::unique_ptr<LocalPeer> Connect(std::size_t expectedSessions) {
    auto peer = std::make_unique<LocalPeer>(port_);
    for (int i = 0; i < 1000 && server_.GetSessionCount() < expectedSessions; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return peer;
  }

  static Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::Reader().parse(text, value);
    return value;
  }

  LocalPacketQueue queue_;
  LocalTcpCommandServer server_;
  std::unique_ptr<LocalCommandProtocolHandler> handler_;
  uint16_t port_ = 0;
  std::atomic<int> closes_{0};
  std::atomic<int> kicks_{0};
};

TEST_F(LocalCommandServerTest, HandshakeIsAnsweredWithStyledState) {
  auto peer = Connect(1);
  peer->Send(101, "{}");
  uint32_t id = 0;
  std::string data;
  ASSERT_TRUE(peer->Receive(id, data));
  EXPECT_EQ(id, 102u);
  EXPECT_EQ(data, "{\n   \"HandshakeState\" : true\n}\n");
}

// A command that is not answered is shown by the next, answered command arriving first.
TEST_F(LocalCommandServerTest, CommandsThatAreDroppedOrNotAnsweredSendNothing) {
  struct Case {
    const char* name;
    uint32_t id;
    std::string data;
  };
  const Case cases[] = {
      {"empty data is no JSON", 101, ""},
      {"text that is no JSON", 101, "{not json"},
      {"unknown id", 999, "{}"},
      {"close hotspot has no answer", 112, "{}"},
  };
  auto peer = Connect(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    peer->Send(c.id, c.data);
    peer->Send(107, "{}");
    uint32_t id = 0;
    std::string data;
    ASSERT_TRUE(peer->Receive(id, data));
    EXPECT_EQ(id, 108u);
  }
  EXPECT_EQ(closes_.load(), 1);
}

TEST_F(LocalCommandServerTest, StatusWithClosedHotspotAndNoPhoneHasOnlyTheFourMembers) {
  for (uint32_t command : {107u, 114u}) {
    SCOPED_TRACE(command);
    auto peer = Connect(1);
    peer->Send(command, "{}");
    uint32_t id = 0;
    std::string data;
    ASSERT_TRUE(peer->Receive(id, data));
    EXPECT_EQ(id, 108u);
    const Json::Value status = Parse(data);
    EXPECT_EQ(status.getMemberNames(),
              (std::vector<std::string>{"ConnectionState", "HotspotState", "QrFilePath", "QrPassword"}));
    EXPECT_FALSE(status["ConnectionState"].asBool());
    EXPECT_FALSE(status["HotspotState"].asBool());
    peer.reset();
    for (int i = 0; i < 1000 && server_.GetSessionCount() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  EXPECT_EQ(kicks_.load(), 1);  // 114 disconnects the phone before the status
}

TEST_F(LocalCommandServerTest, RepliesAndPushesReachEveryPeer) {
  auto first = Connect(1);
  auto second = Connect(2);
  ASSERT_EQ(server_.GetSessionCount(), 2u);
  first->Send(101, "{}");
  uint32_t id = 0;
  std::string data;
  for (LocalPeer* peer : {first.get(), second.get()}) {
    ASSERT_TRUE(peer->Receive(id, data));
    EXPECT_EQ(id, 102u);
  }
  handler_->SendStatusWithError(1);
  for (LocalPeer* peer : {first.get(), second.get()}) {
    ASSERT_TRUE(peer->Receive(id, data));
    EXPECT_EQ(id, 108u);
    EXPECT_EQ(Parse(data)["ErrorCode"].asInt(), 1);
  }
}

TEST_F(LocalCommandServerTest, PushWithoutPeerIsLost) {
  EXPECT_FALSE(server_.Response(108, "{}"));
}

TEST_F(LocalCommandServerTest, FrameLengthOutOfBoundsClosesTheSession) {
  const uint32_t lengths[] = {0, 3, LocalTcpCommandSession::kMaxLength + 1, 0xFFFFFFFFu};
  for (uint32_t length : lengths) {
    SCOPED_TRACE(length);
    auto peer = Connect(1);
    peer->SendRaw(LocalPeer::Frame(length, 101, ""));
    EXPECT_TRUE(peer->ClosedByServer());
    for (int i = 0; i < 1000 && server_.GetSessionCount() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(server_.GetSessionCount(), 0u);
  }
}

TEST_F(LocalCommandServerTest, PasswordsOfTheStatusStayOutOfTheLog) {
  auto peer = Connect(1);
  LogCapture log;
  server_.Response(108, LocalCommandProtocolHandler::BuildStatusJson("/qr.bmp", "conn-secret", false, "", true,
                                                                      "Hotspot", "ap-secret", 0));
  EXPECT_TRUE(log.Contains("Send local Command"));
  EXPECT_FALSE(log.Contains("conn-secret"));
  EXPECT_FALSE(log.Contains("ap-secret"));
}

// Only this user (or root) may drive the hotspot: a peer run as "nobody" is closed before any frame
// of its is read.
TEST_F(LocalCommandServerTest, PeerOfAnotherUserIsClosedAtOnce) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can connect as another user";
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) {
      ::_exit(2);
    }
    LocalPeer stranger(port_);
    if (!stranger.Connected()) {
      ::_exit(3);
    }
    stranger.Send(107, "{}");
    ::_exit(stranger.ClosedByServer() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the stranger's connection stayed open";
  EXPECT_EQ(server_.GetSessionCount(), 0u);
  auto own = Connect(1);
  own->Send(101, "{}");
  uint32_t id = 0;
  std::string data;
  ASSERT_TRUE(own->Receive(id, data)) << "a peer of this user is still served";
  EXPECT_EQ(id, 102u);
}

double LocalServerCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST_F(LocalCommandServerTest, AFailedAcceptPausesAndTheWaitingPeerIsServedAfter) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  {
    corvane::test::DescriptorExhaustion exhausted;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    const double before = LocalServerCpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_LT(LocalServerCpuSeconds() - before, 0.5) << "the accept loop spins";
  }
  const auto frame = LocalPeer::Frame(6, 101, "{}");
  ASSERT_EQ(::send(fd, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
  pollfd entry{fd, POLLIN, 0};
  ASSERT_EQ(::poll(&entry, 1, 10000), 1) << "the waiting peer was never served";
  uint8_t head[8] = {};
  ASSERT_EQ(::recv(fd, head, sizeof head, MSG_WAITALL), 8);
  EXPECT_EQ(head[4], 102);
  ::close(fd);
}

TEST(LocalTcpCommandServerStartTest, TakenPortFailsWithTheStartError) {
  LocalPacketQueue queue;
  LocalTcpCommandServer first;
  ASSERT_TRUE(first.Init(&queue, 1, 0));
  LogCapture log;
  LocalTcpCommandServer second;
  EXPECT_FALSE(second.Init(&queue, 1, first.LocalPort()));
  EXPECT_TRUE(log.Contains("Local Tcp Command Server Start Error : "));
}

TEST(LocalCommandStatusTest, MembersFollowHotspotPhoneAndError) {
  const Json::Value all = [] {
    Json::Value value;
    Json::Reader().parse(LocalCommandProtocolHandler::BuildStatusJson("/qr.bmp", "1234", true, "Pixel", true,
                                                                      "Corvane_AB", "ap-pass", 1),
                         value);
    return value;
  }();
  EXPECT_EQ(all.getMemberNames(),
            (std::vector<std::string>{"ConnectionName", "ConnectionState", "ErrorCode", "HotspotName", "HotspotState",
                                      "Password", "QrFilePath", "QrPassword"}));
  EXPECT_EQ(all["ConnectionName"].asString(), "Pixel");
  EXPECT_EQ(all["HotspotName"].asString(), "Corvane_AB");
  EXPECT_EQ(all["Password"].asString(), "ap-pass");
  EXPECT_EQ(all["QrPassword"].asString(), "1234");
}

TEST(LocalPacketQueueTest, KeepsOrderAndWaitsForRoomInsteadOfDropping) {
  LocalPacketQueue queue(2);
  ASSERT_TRUE(queue.Push({1, "a"}));
  ASSERT_TRUE(queue.Push({2, "b"}));
  std::thread producer([&] { queue.Push({3, "c"}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  LocalCommandPacket packet;
  for (uint32_t expected : {1u, 2u, 3u}) {
    ASSERT_TRUE(queue.Pop(packet, true));
    EXPECT_EQ(packet.id, expected);
  }
  producer.join();
  EXPECT_FALSE(queue.Pop(packet, false));
}

TEST(LocalPacketQueueTest, StopReleasesWaitersOnBothSides) {
  LocalPacketQueue queue(1);
  ASSERT_TRUE(queue.Push({1, ""}));
  bool pushed = true;
  std::thread producer([&] { pushed = queue.Push({2, ""}); });
  LocalPacketQueue empty;
  bool popped = true;
  std::thread consumer([&] {
    LocalCommandPacket packet;
    popped = empty.Pop(packet, true);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  queue.Stop();
  empty.Stop();
  producer.join();
  consumer.join();
  EXPECT_FALSE(pushed);
  EXPECT_FALSE(popped);
}

}  // namespace
