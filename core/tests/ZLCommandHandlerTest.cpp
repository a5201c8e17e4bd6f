#include "core/ipc/ZLCommandHandler.h"

#include <glog/logging.h>
#include <gtest/gtest.h>
#include <json/reader.h>

#include <chrono>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "core/tests/PipePeer.h"
#include "tests/support/LogCapture.h"

namespace {

using corvane::test::LogCapture;

using corvane::test::PipePeer;

// The content bytes of the frame line "frame <total> <type> <hex>" that the peer printed.
std::string FrameContent(const std::string& output) {
  std::istringstream lines(output);
  std::string word;
  std::string total;
  std::string type;
  std::string hex;
  lines >> word >> total >> type >> hex;
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

TEST(ZLCommandHandlerTest, WithoutAPipeNothingIsSent) {
  LogCapture log;
  ZLCommandHandler handler(L"CorvaneWin10Hotspot");
  EXPECT_FALSE(handler.IsValid());
  EXPECT_EQ(handler.SendCommand(Json::Value(Json::objectValue)), IPCClient::kOpenFailed);
  EXPECT_EQ(handler.SendExit(), IPCClient::kOpenFailed);
  EXPECT_TRUE(log.Contains("Pipe is invalid"));
}

TEST(ZLCommandHandlerTest, LateServerIsFoundWithinTheConnectWindow) {
  PipePeer peer("CorvaneWin10Hotspot", {"sleep=3", "accept", "readframe", "sendtext={\"code\" : 0}", "read=12"});
  LogCapture log;
  ZLCommandHandler handler(L"CorvaneWin10Hotspot");
  ASSERT_TRUE(handler.InitConnection());
  EXPECT_TRUE(handler.IsValid());
  EXPECT_TRUE(log.Contains("Access pipe successfully, name is CorvaneWin10Hotspot"));

  Json::Value request;
  request["act"] = -2;
  request["ssid"] = "Classroom";
  request["password"] = "12345678";
  request["share"] = true;
  EXPECT_EQ(handler.SendCommand(request), IPCClient::kSuccess);

  Json::Value reply;
  ASSERT_TRUE(handler.GetResponse(reply));
  EXPECT_EQ(reply["code"].asInt(), 0);
  EXPECT_EQ(handler.SendExit(), IPCClient::kSuccess);
  ASSERT_TRUE(peer.Finish());

  // The command went out as indented JSON text, one member per line.
  const std::string sent = FrameContent(peer.Output());
  Json::Value parsed;
  std::istringstream sentStream(sent);
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), sentStream, &parsed, nullptr)) << sent;
  EXPECT_EQ(parsed, request);
  EXPECT_NE(sent.find("\n   \"act\" : -2,\n"), std::string::npos) << sent;
  EXPECT_NE(peer.Output().find("read 0c0000000000004000000000\n"), std::string::npos);
}

TEST(ZLCommandHandlerTest, NoServerGivesUpAfterNineteenAttempts) {
  LogCapture log;
  ZLCommandHandler handler(L"NoHotspotProgram");
  // Every attempt follows a pause: the time taken counts the attempts.
  constexpr int kPauseMs = 50;
  handler.SetConnectPauseForTesting(kPauseMs);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(handler.InitConnection());
  EXPECT_GE(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(ZLCommandHandler::kConnectAttempts * kPauseMs));
  EXPECT_TRUE(log.Contains("Access pipe failed, name is NoHotspotProgram"));
}

TEST(ZLCommandHandlerTest, RepliesOtherThanJsonTextStillCount) {
  PipePeer peer("odd-replies", {"accept", "sendint=5", "sendtext=not json at all", "sleep=30"});
  ASSERT_TRUE(peer.WaitUntilServed());
  ZLCommandHandler handler(L"odd-replies");
  ASSERT_EQ(handler.Connect(L"odd-replies"), IPCClient::kSuccess);
  Json::Value reply(42);
  EXPECT_TRUE(handler.GetResponse(reply));
  EXPECT_TRUE(reply.isNull());
  LogCapture log;
  EXPECT_TRUE(handler.GetResponse(reply));
  EXPECT_TRUE(log.Contains("reply is not JSON"));
  EXPECT_TRUE(handler.IsValid());
}

TEST(ZLCommandHandlerTest, FailedReadClosesThePipe) {
  PipePeer peer("garbage", {"accept", "send=ffffffff01020304", "sleep=30"});
  ASSERT_TRUE(peer.WaitUntilServed());
  LogCapture log;
  ZLCommandHandler handler(L"garbage");
  ASSERT_EQ(handler.Connect(L"garbage"), IPCClient::kSuccess);
  Json::Value reply;
  EXPECT_FALSE(handler.GetResponse(reply));
  EXPECT_TRUE(log.Contains("ipc read message failed, link disconnect"));
  EXPECT_FALSE(handler.IsValid());
  EXPECT_EQ(handler.SendExit(), IPCClient::kOpenFailed);
}

}  // namespace
