#include "core/ipc/IPCClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "core/tests/PipePeer.h"

namespace {

using corvane::test::Hex;
using corvane::test::PipePeer;

std::string ContentOf(const IPCMessage& message) {
  return std::string(message.buffer.data(), message.ContentLength());
}

TEST(IPCClientTest, ConnectRefusesEmptyMissingAndAlreadyOpenNames) {
  IPCClient client(1024);
  EXPECT_EQ(client.Connect(L""), IPCClient::kEmptyName);
  EXPECT_EQ(client.Connect(L"nobody-serves-this"), IPCClient::kOpenFailed);
  EXPECT_EQ(client.Connect(L"../escape"), IPCClient::kOpenFailed);

  PipePeer peer("open-twice", {"accept", "sleep=30"});
  ASSERT_TRUE(peer.WaitUntilServed());
  EXPECT_EQ(client.Connect(L"open-twice"), IPCClient::kSuccess);
  EXPECT_EQ(client.Connect(L"open-twice"), IPCClient::kAlreadyOpen);
}

TEST(IPCClientTest, IntegerMessageIsTwelveLittleEndianBytes) {
  PipePeer peer("int-message", {"accept", "read=12"});
  ASSERT_TRUE(peer.WaitUntilServed());
  IPCClient client(1024);
  ASSERT_EQ(client.Connect(L"int-message"), IPCClient::kSuccess);
  EXPECT_EQ(client.WriteInt(0), IPCClient::kSuccess);
  ASSERT_TRUE(peer.Finish());
  EXPECT_EQ(peer.Output(), "read 0c0000000000004000000000\ndone\n");
}

TEST(IPCClientTest, LongWriteEnlargesTheBufferAndGoesOutWhole) {
  PipePeer peer("long-write", {"accept", "readframe"});
  ASSERT_TRUE(peer.WaitUntilServed());
  IPCClient client(1024);
  ASSERT_EQ(client.Connect(L"long-write"), IPCClient::kSuccess);
  const std::string content(2000, 'q');
  EXPECT_EQ(client.WriteBytes(content.data(), content.size()), IPCClient::kSuccess);
  EXPECT_EQ(client.Message().buffer.size(), 2009u);
  EXPECT_EQ(client.Message().totalLength, 2008u);
  ASSERT_TRUE(peer.Finish());
  EXPECT_EQ(peer.Output(), "frame 2008 80000000 " + Hex(content) + "\ndone\n");
}

TEST(IPCClientTest, RepliesShorterAndLongerThanAChunkArriveWholeAndTerminated) {
  PipePeer peer("replies", {"accept", "sendframe=3000", "sendframe=100", "sendint=-2"});
  ASSERT_TRUE(peer.WaitUntilServed());
  IPCClient client(1024);
  ASSERT_EQ(client.Connect(L"replies"), IPCClient::kSuccess);

  std::string expected;
  for (int i = 0; i < 3000; ++i) expected += static_cast<char>('a' + i % 26);
  ASSERT_EQ(client.ReadMessage(), IPCClient::kSuccess);
  EXPECT_EQ(client.Message().totalLength, 3008u);
  EXPECT_EQ(client.Message().type, IPCMessage::kBytesType);
  ASSERT_EQ(client.Message().buffer.size(), 3009u);
  EXPECT_EQ(ContentOf(client.Message()), expected);
  EXPECT_EQ(client.Message().buffer[3000], '\0');

  ASSERT_EQ(client.ReadMessage(), IPCClient::kSuccess);
  EXPECT_EQ(client.Message().totalLength, 108u);
  EXPECT_EQ(ContentOf(client.Message()), expected.substr(0, 100));
  EXPECT_EQ(client.Message().buffer[100], '\0');

  ASSERT_EQ(client.ReadMessage(), IPCClient::kSuccess);
  EXPECT_EQ(client.Message().type, IPCMessage::kIntType);
  std::int32_t value = 0;
  std::memcpy(&value, client.Message().buffer.data(), sizeof(value));
  EXPECT_EQ(value, -2);
}

// What a peer may send instead of a proper frame: each read ends with the read error, at once.
TEST(IPCClientTest, BadFramesAreReadErrors) {
  const struct {
    const char* name;
    std::vector<std::string> actions;
  } cases[] = {
      {"length-4", {"accept", "send=0400000000000080", "sleep=30"}},
      {"length-max", {"accept", "send=ffffffff00000080", "sleep=30"}},
      {"length-7", {"accept", "send=0700000000000080", "sleep=30"}},
      {"length-16MiB-plus-1", {"accept", "send=0100000100000080", "sleep=30"}},
      {"short-header", {"accept", "send=0c0000", "close"}},
      {"closed-mid-content", {"accept", "send=64000000000000806162636465", "close"}},
      {"closed-before-reply", {"accept", "close"}},
  };
  for (const auto& c : cases) {
    PipePeer peer(c.name, c.actions);
    ASSERT_TRUE(peer.WaitUntilServed()) << c.name;
    IPCClient client(1024);
    ASSERT_EQ(client.Connect(std::wstring(c.name, c.name + std::strlen(c.name))), IPCClient::kSuccess) << c.name;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.ReadMessage(), IPCClient::kReadFailed) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.name;
  }
}

TEST(IPCClientTest, SilentPeerEndsTheReadAtTheTimeOut) {
  PipePeer peer("silent", {"accept", "send=20000000000000806162", "sleep=60"});
  ASSERT_TRUE(peer.WaitUntilServed());
  // The time-out's end is under test, not its length.
  constexpr int kTimeoutMs = 2000;
  IPCClient::SetMessageTimeoutForTesting(kTimeoutMs);
  IPCClient client(1024);
  ASSERT_EQ(client.Connect(L"silent"), IPCClient::kSuccess);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client.ReadMessage(), IPCClient::kReadFailed);
  const auto took = std::chrono::steady_clock::now() - start;
  IPCClient::SetMessageTimeoutForTesting(IPCClient::kMessageTimeoutMs);
  EXPECT_GE(took, std::chrono::milliseconds(kTimeoutMs - 500));
  EXPECT_LT(took, std::chrono::milliseconds(kTimeoutMs + 15000));
}

TEST(IPCClientTest, ClosingForgetsThePipe) {
  PipePeer peer("closing", {"accept", "sleep=30"});
  ASSERT_TRUE(peer.WaitUntilServed());
  IPCClient client(1024);
  EXPECT_EQ(client.ClosePipe(L"\\\\.\\pipe\\closing"), IPCClient::kNotOpen);
  ASSERT_EQ(client.Connect(L"closing"), IPCClient::kSuccess);
  EXPECT_EQ(client.ClosePipe(L"\\\\.\\pipe\\closing"), IPCClient::kSuccess);
  EXPECT_EQ(client.ClosePipe(L"\\\\.\\pipe\\closing"), IPCClient::kNotOpen);
  // The closed pipe was the current one: nothing may be written through its old descriptor.
  EXPECT_EQ(client.WriteInt(1), IPCClient::kWriteFailed);
  EXPECT_EQ(client.ReadMessage(), IPCClient::kReadFailed);
  EXPECT_EQ(client.Close(), IPCClient::kSuccess);
}

TEST(IPCClientTest, WritingToAVanishedPeerIsAWriteError) {
  PipePeer peer("vanished", {"accept", "close"});
  ASSERT_TRUE(peer.WaitUntilServed());
  IPCClient client(1024);
  ASSERT_EQ(client.Connect(L"vanished"), IPCClient::kSuccess);
  ASSERT_TRUE(peer.Finish());
  const std::string content(100000, 'z');
  EXPECT_EQ(client.WriteBytes(content.data(), content.size()), IPCClient::kWriteFailed);
}

}  // namespace
