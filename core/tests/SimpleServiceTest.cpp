#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <any>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/net/LocalFrame.h"
#include "core/net/SimpleService.h"
#include "core/notify/NotifyEvent.h"
#include "core/tests/FramedPeer.h"
#include "tests/support/ClosingListener.h"
#include "tests/support/ForeignListener.h"
#include "tests/support/Hex.h"
#include "tests/support/OwnNetwork.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RefusedPort.h"

using corvane::test::FramedPeer;
using corvane::test::Hex;
using namespace std::chrono_literals;

namespace {

// A companion link as the derived classes build it: replies wake the waiters of their id.
class RecordingClient : public SimpleService {
 public:
  explicit RecordingClient(std::uint16_t port) : SimpleService(port) { Start(1); }
  ~RecordingClient() override { Stop(); }

  struct Counts {
    int connected = 0;
    int connectFailed = 0;
    int disconnected = 0;
    int errors = 0;
  };

  Counts Snapshot() {
    std::lock_guard<std::mutex> lock(mutex_);
    return counts_;
  }
  std::vector<std::pair<int, std::string>> Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  // Waits until `done` holds for the recorded events.
  bool WaitUntil(const std::function<bool(const Counts&)>& done,
                 std::chrono::milliseconds timeout = 10s) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return done(counts_); });
  }
  bool WaitForFrames(std::size_t count, std::chrono::milliseconds timeout = 10s) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
  }

 protected:
  void OnConnected() override { Record([](Counts& c) { ++c.connected; }); }
  void OnConnectFailed() override { Record([](Counts& c) { ++c.connectFailed; }); }
  void OnDisconnected() override { Record([](Counts& c) { ++c.disconnected; }); }
  void OnError() override { Record([](Counts& c) { ++c.errors; }); }
  void OnReceive(int id, const std::string& payload) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      received_.emplace_back(id, payload);
    }
    changed_.notify_all();
    Waiters waiters;
    TakeReplyWaiters(id, waiters);
    for (const auto& waiter : waiters) {
      waiter->SetData(payload);
      waiter->Notify();
    }
  }

 private:
  void Record(const std::function<void(Counts&)>& change) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      change(counts_);
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  Counts counts_;
  std::vector<std::pair<int, std::string>> received_;
};

// A client connected to a fresh peer.
class SimpleServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_.Running()) << "python3 framed_peer.py did not start";
    client_ = std::make_unique<RecordingClient>(peer_.Port());
    ASSERT_TRUE(client_->SyncConnect());
    ASSERT_TRUE(peer_.WaitFor("accepted 1"));
  }

  static std::string Le32(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
      bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
  }

  FramedPeer peer_;
  std::unique_ptr<RecordingClient> client_;
};

using RefusingPort = corvane::test::RefusedPort;

TEST_F(SimpleServiceTest, SendDataWritesLittleEndianLengthIdAndBody) {
  struct Case {
    const char* name;
    int id;
    std::string payload;
  };
  const std::vector<Case> cases = {
      {"json body", 7, R"({"act":1,"cmd":2})"},
      {"empty body", 0, ""},
      {"negative id", -2, "x"},
      {"body larger than one socket read", 0x01020304, std::string(300000, 'j')},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(peer_.Command("expect " + std::to_string(c.id) + " " + Hex(c.payload)))
        << c.name;
    EXPECT_TRUE(client_->SendData(c.id, c.payload)) << c.name;
    EXPECT_TRUE(peer_.WaitFor("match")) << c.name;
  }
  EXPECT_FALSE(peer_.WaitFor("mismatch", 0ms));
}

TEST_F(SimpleServiceTest, AsynSendDataKeepsTheOrderOfFrames) {
  for (int id = 1; id <= 20; ++id) {
    ASSERT_TRUE(peer_.Command("expect " + std::to_string(id) + " " +
                              Hex("frame " + std::to_string(id))));
  }
  for (int id = 1; id <= 20; ++id) {
    client_->AsynSendData(id, "frame " + std::to_string(id));
  }
  for (int id = 1; id <= 20; ++id) {
    ASSERT_TRUE(peer_.WaitFor("match")) << "frame " << id;
  }
  EXPECT_FALSE(peer_.WaitFor("mismatch", 0ms));
}

TEST_F(SimpleServiceTest, AsynSendDataWithoutPayloadSendsTheIdOnly) {
  ASSERT_TRUE(peer_.Command("expect 5"));
  client_->AsynSendData(5);
  EXPECT_TRUE(peer_.WaitFor("match"));
}

TEST_F(SimpleServiceTest, ReceivedFramesReachOnReceive) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::pair<int, std::string>> expected;
  };
  const std::vector<Case> cases = {
      {"id only", Le32(4) + Le32(11), {{11, ""}}},
      {"empty frames are skipped", Le32(0) + Le32(0) + Le32(6) + Le32(12) + "ok", {{12, "ok"}}},
      {"two frames in one write", Le32(5) + Le32(13) + "a" + Le32(5) + Le32(14) + "b",
       {{13, "a"}, {14, "b"}}},
  };
  std::vector<std::pair<int, std::string>> all;
  for (const auto& c : cases) {
    ASSERT_TRUE(peer_.Command("send " + Hex(c.bytes))) << c.name;
    all.insert(all.end(), c.expected.begin(), c.expected.end());
    ASSERT_TRUE(client_->WaitForFrames(all.size())) << c.name;
  }
  EXPECT_EQ(client_->Received(), all);
  EXPECT_EQ(client_->Snapshot().disconnected, 0);
}

TEST_F(SimpleServiceTest, BadStreamResetsTheConnectionAndReconnects) {
  struct Case {
    const char* name;
    std::string bytes;
    bool peerCloses;
  };
  const std::vector<Case> cases = {
      {"length shorter than the id", Le32(2) + "xx", false},
      {"length of one", Le32(1) + "x", false},
      {"length above 64 MiB", Le32(64u * 1024 * 1024 + 1) + Le32(1), false},
      {"largest length", Le32(0xFFFFFFFFu) + Le32(1), false},
      {"text instead of frames", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", false},
      {"peer closes in the middle of a body", Le32(100) + Le32(1) + "partial", true},
      {"peer closes in the middle of a length", std::string("\x05\x00", 2), true},
  };
  int accepted = 1;
  for (const auto& c : cases) {
    const int disconnectedBefore = client_->Snapshot().disconnected;
    ASSERT_TRUE(peer_.Command("send " + Hex(c.bytes))) << c.name;
    if (c.peerCloses) {
      ASSERT_TRUE(peer_.Command("close")) << c.name;
    }
    EXPECT_TRUE(client_->WaitUntil(
        [&](const RecordingClient::Counts& n) { return n.disconnected == disconnectedBefore + 1; }))
        << c.name;
    ++accepted;
    ASSERT_TRUE(peer_.WaitFor("accepted " + std::to_string(accepted))) << c.name;
    ASSERT_TRUE(client_->WaitUntil(
        [&](const RecordingClient::Counts& n) { return n.connected == accepted; }))
        << c.name;
  }
  EXPECT_TRUE(client_->Received().empty());
  // Still usable afterwards.
  ASSERT_TRUE(peer_.Command("expect 3 " + Hex("after")));
  EXPECT_TRUE(client_->SendData(3, "after"));
  EXPECT_TRUE(peer_.WaitFor("match"));
}

TEST_F(SimpleServiceTest, ShortFrameCallsOnErrorThenOnDisconnected) {
  ASSERT_TRUE(peer_.Command("send " + Hex(Le32(2) + "xx")));
  EXPECT_TRUE(client_->WaitUntil(
      [](const RecordingClient::Counts& n) { return n.disconnected == 1 && n.errors >= 1; }));
  EXPECT_TRUE(peer_.WaitFor("accepted 2"));
}

TEST_F(SimpleServiceTest, PeerThatDropsEveryConnectionIsRetriedWithPauses) {
  ASSERT_TRUE(peer_.Command("drop on"));
  ASSERT_TRUE(peer_.Command("close"));
  // Without a pause between attempts this would be thousands of connections.
  const int accepted = peer_.CountFor("accepted", 1s);
  EXPECT_GE(accepted, 2);
  EXPECT_LE(accepted, 15);
}

TEST_F(SimpleServiceTest, OneReplyWakesEveryWaiterOfItsId) {
  auto first = std::make_shared<NotifyEvent>();
  auto second = std::make_shared<NotifyEvent>();
  auto other = std::make_shared<NotifyEvent>();
  client_->AddReplyWaiter(9, first);
  client_->AddReplyWaiter(9, second);
  client_->AddReplyWaiter(8, other);
  ASSERT_TRUE(peer_.Command("frame 9 " + Hex(R"({"ret":0})")));
  ASSERT_TRUE(first->Wait(5000));
  ASSERT_TRUE(second->Wait(5000));
  EXPECT_EQ(std::any_cast<std::string>(first->GetData()), R"({"ret":0})");
  EXPECT_EQ(std::any_cast<std::string>(second->GetData()), R"({"ret":0})");
  EXPECT_FALSE(other->Wait(100));
  client_->RemoveReplyWaiters(8);
  RecordingClient::Waiters left;
  client_->TakeReplyWaiters(8, left);
  EXPECT_TRUE(left.empty());
}

TEST_F(SimpleServiceTest, RemovingOneWaiterLeavesTheOthersOfItsId) {
  auto gone = std::make_shared<NotifyEvent>();
  auto staying = std::make_shared<NotifyEvent>();
  client_->AddReplyWaiter(9, gone);
  client_->AddReplyWaiter(9, staying);
  client_->RemoveReplyWaiter(9, gone);
  ASSERT_TRUE(peer_.Command("frame 9 " + Hex(R"({"ret":1})")));
  ASSERT_TRUE(staying->Wait(5000));
  EXPECT_EQ(std::any_cast<std::string>(staying->GetData()), R"({"ret":1})");
  EXPECT_FALSE(gone->Wait(0));
}

TEST_F(SimpleServiceTest, ReplyWithoutWaiterReachesOnlyOnReceive) {
  ASSERT_TRUE(peer_.Command("frame 10 " + Hex("late")));
  ASSERT_TRUE(client_->WaitForFrames(1));
  EXPECT_EQ(client_->Received().front(), std::make_pair(10, std::string("late")));
}

TEST_F(SimpleServiceTest, RequestReplyRoundTrip) {
  ASSERT_TRUE(peer_.Command("echo on"));
  auto waiter = std::make_shared<NotifyEvent>();
  client_->AddReplyWaiter(21, waiter);
  ASSERT_TRUE(client_->SendData(21, R"({"q":1})"));
  ASSERT_TRUE(waiter->Wait(5000));
  EXPECT_EQ(std::any_cast<std::string>(waiter->GetData()), R"({"q":1})");
}

TEST_F(SimpleServiceTest, AsynConnectReportsAnExistingConnection) {
  EXPECT_EQ(client_->AsynConnect(), SimpleService::kConnected);
  EXPECT_EQ(peer_.CountFor("accepted", 300ms), 0);
}

TEST_F(SimpleServiceTest, SendDataToPeerThatNeverReadsFailsWithinItsBound) {
  ASSERT_TRUE(peer_.Command("read off"));
  // The bound's end is under test, not its length.
  SimpleService::SetWriteTimeoutForTesting(1500ms);
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_FALSE(client_->SendData(4, std::string(32u * 1024 * 1024, '{')));
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 30s);
  SimpleService::SetWriteTimeoutForTesting(SimpleService::kWriteTimeout);
  EXPECT_GE(client_->Snapshot().errors, 1);
}

TEST(SimpleServicePeerGoneTest, ClientStaysDisconnectedAfterItsPeerIsGone) {
  auto peer = std::make_unique<FramedPeer>();
  ASSERT_TRUE(peer->Running());
  RecordingClient client(peer->Port());
  ASSERT_TRUE(client.SyncConnect());
  peer.reset();
  EXPECT_TRUE(client.WaitUntil([](const RecordingClient::Counts& n) {
    return n.disconnected == 1 && n.connectFailed == 1;
  }));
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(client.Snapshot().connectFailed, 1);
}

TEST(SimpleServiceNoPeerTest, SendDataFailsSoonWhenNobodyListens) {
  RefusingPort refusing;
  ASSERT_NE(refusing.Port(), 0);
  RecordingClient client(refusing.Port());
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.SendData(1, "{}"));
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
  const auto counts = client.Snapshot();
  EXPECT_EQ(counts.connectFailed, 1);
  EXPECT_EQ(counts.connected, 0);
  EXPECT_GE(counts.errors, 1);
  // The client is not stuck in "connecting": the next attempt starts afresh.
  EXPECT_EQ(client.AsynConnect(), 0);
}

TEST(SimpleServiceNoPeerTest, AProgramThatDoesNotRunIsToldOnceAsInformation) {
  corvane::test::LogCapture log;
  const auto said = [&log] {
    int lines = 0;
    for (const std::string& line : log.Lines()) {
      lines += line.find("does not run") != std::string::npos ? 1 : 0;
      EXPECT_EQ(line.find("failed"), std::string::npos) << line;
      EXPECT_EQ(line.find("not connected"), std::string::npos) << line;
    }
    return lines;
  };
  RefusingPort refusing;
  RecordingClient client(refusing.Port());
  for (int use = 0; use < 3; ++use) {
    EXPECT_FALSE(client.SyncConnect());
    EXPECT_FALSE(client.SendData(1, "{}"));
  }
  EXPECT_EQ(said(), 1);
  EXPECT_EQ(client.Snapshot().connectFailed, 6);
}

TEST(SimpleServiceNoPeerTest, AsynSendDataWithoutConnectionTriesToConnect) {
  RefusingPort refusing;
  RecordingClient client(refusing.Port());
  EXPECT_FALSE(client.SendData(1, "{}"));
  client.AsynSendData(2, "{}");
  EXPECT_TRUE(client.WaitUntil([](const RecordingClient::Counts& n) { return n.connectFailed == 2; }));
  const auto counts = client.Snapshot();
  EXPECT_EQ(counts.connected, 0);
  EXPECT_EQ(counts.disconnected, 0);  // never connected, so nothing broke
}

// A listener run by another user gets the connection closed before any frame: the client tells
// it nothing and counts the connect as failed.
TEST(SimpleServiceForeignListenerTest, ListenerOfAnotherUserGetsNoFrame) {
  if (!corvane::test::ForeignListener::Available()) {
    GTEST_SKIP() << "only root can run a listener as another user";
  }
  corvane::test::ForeignListener listener;
  ASSERT_NE(listener.Port(), 0);
  {
    RecordingClient client(listener.Port());
    EXPECT_FALSE(client.SendData(1, "{}"));
    const auto counts = client.Snapshot();
    EXPECT_EQ(counts.connected, 0);
    EXPECT_EQ(counts.connectFailed, 1);
  }
  EXPECT_EQ(listener.BytesReceived(), 0) << "the foreign listener was sent a frame";
}

// Another user's listener that closes each connection at once, with a frame already sent: its
// side's FIN_WAIT2 row, listed under root, must not pass for root's listener. No connect counts and
// no frame is read.
TEST(SimpleServiceForeignListenerTest, ListenerThatClosesAtOnceIsRefusedAndItsFrameNotRead) {
  if (!corvane::test::ClosingListener::Available()) {
    GTEST_SKIP() << "only root can run a listener as another user in a network of the case's own";
  }
  CORVANE_CASE_IN_OWN_PROCESS();
  ASSERT_TRUE(corvane::test::EnterOwnNetwork());
  const std::vector<char> frame = LocalFrame::Encode(81, "{\"State\":1}", 11);
  corvane::test::ClosingListener listener(std::string(frame.begin(), frame.end()));
  ASSERT_NE(listener.Port(), 0);
  RecordingClient client(listener.Port());
  constexpr int kAttempts = 20;
  for (int i = 0; i < kAttempts; ++i) {
    EXPECT_FALSE(client.SyncConnect()) << "attempt " << i;
  }
  EXPECT_TRUE(listener.AwaitClosed(kAttempts)) << "the attempts did not all reach the listener";
  client.Stop();
  const auto counts = client.Snapshot();
  EXPECT_EQ(counts.connected, 0);
  EXPECT_GE(counts.connectFailed, kAttempts);
  EXPECT_TRUE(client.Received().empty()) << "a frame of the closed listener was read";
}

}  // namespace
