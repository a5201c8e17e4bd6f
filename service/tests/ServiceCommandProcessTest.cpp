#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "service/CommandContext.h"
#include "service/ServiceCommandPacket.h"
#include "service/tests/ReplyContext.h"
#include "tests/support/LogCapture.h"

namespace {

// Records what the commands ask of the service.
class RecordingContext : public CommandContext {
 public:
  void StopService() override { ++stops; }
  bool SendReplyCommand(const std::string& text, const std::string& address) override {
    replies.emplace_back(text, address);
    return true;
  }

  int stops = 0;
  std::vector<std::pair<std::string, std::string>> replies;
};

// The abstract address the kernel gave the sender's socket.
const std::string kSenderAddress("\0" "0a1b2", 6);

using corvane::test::Reply;

void RunJson(const std::string& text, RecordingContext& context) {
  const std::string datagram = "\x01" + text;
  const auto packet =
      ServiceCommandPacket::FromDatagram(reinterpret_cast<const uint8_t*>(datagram.data()), datagram.size());
  packet->SetReplyAddress(kSenderAddress);
  EXPECT_TRUE(packet->ProcessJsonPacket(context));
}

TEST(ServiceCommandProcessTest, JsonCommandsAnswerTheirCodeToTheirSender) {
  const struct {
    const char* json;
    int code;
  } cases[] = {
      {R"({"act":2,"cmd":6,"rport":5000})", 0},
      {R"({"act":2,"cmd":2,"key":"switch_window","rport":5000})", 0},
      {R"({"act":2,"cmd":2,"key":"other","rport":5000})", 0},
      {R"({"act":2,"cmd":9,"rport":5000})", 0},
      {R"({"act":-6,"hwid":"","rport":5000})", 1},
      {R"({"act":-6,"hwid":";;","rport":5000})", 1},
      {R"({"act":-6,"rport":5000})", 1},
      // No device tool is set up here: the first id fails and ends the command.
      {R"({"act":-6,"hwid":"A;;B","rport":5000})", -1},
      // The soft access point library is not set up here: its failure is the code.
      {R"({"act":-2,"ssid":"room","password":"p4ss-Word","share":true,"rport":5000})", -1},
      {R"({"act":-2,"ssid":1,"password":[],"share":"yes","rport":5000})", -1},
      {R"({"act":-4,"rport":5000})", -1},
      {R"({"act":2.0,"cmd":6,"rport":5000.0})", 0},
      // The reply goes back to the sender: "rport" is not read, whatever it holds.
      {R"({"act":2,"cmd":6})", 0},
      {R"({"act":2,"cmd":6,"rport":0})", 0},
      {R"({"act":2,"cmd":6,"rport":-1})", 0},
      {R"({"act":2,"cmd":6,"rport":65536})", 0},
      {R"({"act":2,"cmd":6,"rport":1e30})", 0},
      {R"({"act":2,"cmd":6,"rport":"5000"})", 0},
  };
  for (const auto& c : cases) {
    RecordingContext context;
    RunJson(c.json, context);
    ASSERT_EQ(context.replies.size(), 1u) << c.json;
    EXPECT_EQ(context.replies[0].first, Reply(c.code)) << c.json;
    EXPECT_EQ(context.replies[0].second, kSenderAddress) << c.json;
    EXPECT_EQ(context.stops, 0) << c.json;
  }
}

TEST(ServiceCommandProcessTest, WhatIsNotACommandOfOursHasNoEffectAndNoReply) {
  const char* const cases[] = {
      R"({"act":7,"rport":5000})",
      R"({"act":0,"rport":5000})",
      R"({"rport":5000})",
      R"({"act":"2","cmd":6,"rport":5000})",
      R"({"act":1e30,"rport":5000})",
      R"([2,6])",
      R"("act")",
      R"(null)",
      R"(not json)",
  };
  for (const char* json : cases) {
    RecordingContext context;
    RunJson(json, context);
    EXPECT_TRUE(context.replies.empty()) << json;
    EXPECT_EQ(context.stops, 0) << json;
  }
}

TEST(ServiceCommandProcessTest, OnlyTheStopByteEndsTheServiceAndNoByteCommandIsAnswered) {
  const struct {
    std::vector<uint8_t> datagram;
    int stops;
  } cases[] = {
      {{0x00, 0xFF}, 1}, {{0x00, 0x80}, 0}, {{0x00, 0x83}, 0}, {{0x00, 0xB0}, 0}, {{0x00, 0xC5}, 0},
      {{0x00, 0xB1, 0x41}, 0}, {{0x00, 0x92}, 0}, {{0x00}, 0}, {{0x00, 0x7F}, 0},
  };
  for (const auto& c : cases) {
    RecordingContext context;
    const auto packet = ServiceCommandPacket::FromDatagram(c.datagram.data(), c.datagram.size());
    EXPECT_TRUE(packet->ProcessBytePacket(context));
    EXPECT_EQ(context.stops, c.stops) << static_cast<int>(c.datagram.back());
    EXPECT_TRUE(context.replies.empty());
  }
}

TEST(ServiceCommandProcessTest, TheHotspotPasswordNeverReachesTheLog) {
  corvane::test::LogCapture log;
  RecordingContext context;
  RunJson(R"({"act":-2,"ssid":"room","password":"p4ss-Word","share":false,"rport":5000})", context);
  ASSERT_EQ(context.replies.size(), 1u);
  EXPECT_FALSE(log.Contains("p4ss-Word"));
}

}  // namespace
