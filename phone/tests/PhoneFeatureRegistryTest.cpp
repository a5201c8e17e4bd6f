// A feature joins the phone link by registering with it: the feature below is defined here alone,
// and no file of the link names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/utils/JsonText.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/dispatch/ZLProtocolHandler.h"
#include "phone/link/network/NetworkPhoneLink.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/tests/RecordingFeature.h"
#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "tests/support/LogCapture.h"

namespace {

using Calls = std::vector<std::string>;
using Claims = PhoneFeature::Claims;

constexpr const char* kPhone = "10.0.0.2";

// A feature of a test's own: it answers every command of its act through the link it was given.
class EchoFeature : public PhoneFeature {
 public:
  const char* Name() const override { return "echo"; }
  Claims Takes() const override { return {{{7, {}}}, {}}; }
  void OnJsonCommand(const ZLJsonPacket& packet) override {
    Json::Value answer;
    answer["act"] = 7;
    answer["cmd"] = packet.GetCmd() + 100;
    Phone().SendToPhone(answer);
  }
};

class RegistryTest : public ::testing::Test {
 protected:
  RegistryTest() : registry_(phone_), handler_(registry_) {}

  Calls Json(const std::string& text) {
    calls_.clear();
    handler_.ProcessPacket(MakeJsonPacket(text, kPhone));
    return calls_;
  }
  Calls Bytes(std::vector<uint8_t> payload) {
    calls_.clear();
    payload.insert(payload.begin(), 0);
    handler_.ProcessPacket(MakePacket(payload, kPhone));
    return calls_;
  }

  Calls calls_;
  RecordingPhone phone_;
  PhoneFeatureRegistry registry_;
  ZLProtocolHandler handler_;
};

TEST_F(RegistryTest, AFeatureGetsExactlyItsActsAndByteRanges) {
  RecordingFeature ruler("ruler", {{{4, {}}, {10, {20, 21}}}, {{0xC2, 0xC3}, {0xF5, 0xF5}}}, calls_);
  ASSERT_TRUE(registry_.Register(ruler, 0));
  struct Case {
    std::string json;
    Calls calls;
  };
  const std::vector<Case> acts = {
      {R"({"act":4,"cmd":3})", {"ruler 3"}},   {R"({"act":4,"cmd":44})", {"ruler 44"}},
      {R"({"act":10,"cmd":20})", {"ruler 20"}}, {R"({"act":10,"cmd":21})", {"ruler 21"}},
      {R"({"act":10,"cmd":22})", {}},           {R"({"act":5,"cmd":3})", {}},
      {R"({"act":1,"cmd":0})", {}},
  };
  for (const Case& c : acts) {
    EXPECT_EQ(Json(c.json), c.calls) << c.json;
  }
  const std::vector<std::pair<uint8_t, Calls>> bytes = {
      {0xC1, {}}, {0xC2, {"ruler C2"}}, {0xC3, {"ruler C3"}}, {0xC4, {}},
      {0xF4, {}}, {0xF5, {"ruler F5"}}, {0xF6, {}},
  };
  for (const auto& [first, calls] : bytes) {
    EXPECT_EQ(Bytes({first}), calls) << static_cast<int>(first);
  }
}

TEST_F(RegistryTest, ACmdClaimWinsOverTheClaimOfItsWholeAct) {
  RecordingFeature slides("slides", {{{4, {}}}, {}}, calls_);
  RecordingFeature board("board", {{{4, {10, 44}}}, {}}, calls_);
  ASSERT_TRUE(registry_.Register(board, 0));
  ASSERT_TRUE(registry_.Register(slides, 0));
  EXPECT_EQ(Json(R"({"act":4,"cmd":3})"), Calls{"slides 3"});
  EXPECT_EQ(Json(R"({"act":4,"cmd":10})"), Calls{"board 10"});
  EXPECT_EQ(Json(R"({"act":4,"cmd":44})"), Calls{"board 44"});
}

TEST_F(RegistryTest, HooksRunInTheStopOrderTheFeaturesRegisteredWith) {
  RecordingFeature files("files", {}, calls_);
  RecordingFeature laser("laser", {}, calls_);
  RecordingFeature magnifier("magnifier", {}, calls_);
  RecordingFeature spotlight("spotlight", {}, calls_);
  ASSERT_TRUE(registry_.Register(magnifier, 3));
  ASSERT_TRUE(registry_.Register(files, 1));
  ASSERT_TRUE(registry_.Register(laser, 2));
  ASSERT_TRUE(registry_.Register(spotlight, 2));  // the same place: after the one registered first
  registry_.StopAll();
  EXPECT_EQ(calls_, (Calls{"files gone", "laser gone", "spotlight gone", "magnifier gone"}));
  calls_.clear();
  registry_.PhoneLoggingIn();
  EXPECT_EQ(calls_, (Calls{"files logging in", "laser logging in", "spotlight logging in", "magnifier logging in"}));
}

TEST_F(RegistryTest, AClaimTakenAlreadyIsRefusedAndNothingOfItIsTaken) {
  struct Case {
    const char* name;
    Claims second;
    bool taken;
  };
  const Claims first = {{{4, {}}, {10, {20, 21}}}, {{0xC0, 0xCF}}};
  const std::vector<Case> cases = {
      {"the same act", {{{4, {}}}, {}}, false},
      {"a cmd claimed by cmd", {{{10, {21, 22}}}, {}}, false},
      {"an overlapping byte range", {{}, {{0xBF, 0xC0}}}, false},
      {"one byte inside the range", {{}, {{0xC7, 0xC7}}}, false},
      {"cmds of a whole act", {{{4, {9, 10}}}, {}}, true},
      {"the whole of a cmd-claimed act", {{{10, {}}}, {}}, true},
      {"the next byte range", {{}, {{0xD0, 0xEF}}}, true},
      {"another act", {{{5, {}}}, {}}, true},
  };
  for (const Case& c : cases) {
    RecordingPhone phone;
    PhoneFeatureRegistry registry(phone);
    Calls calls;
    RecordingFeature holder("holder", first, calls);
    RecordingFeature newcomer("newcomer", c.second, calls);
    ASSERT_TRUE(registry.Register(holder, 0));
    EXPECT_EQ(registry.Register(newcomer, 1), c.taken) << c.name;
    if (!c.taken) {
      registry.StopAll();
      EXPECT_EQ(calls, Calls{"holder gone"}) << c.name << ": a refused feature must not be stopped";
      EXPECT_EQ(registry.ForJson(5, 0), nullptr);
    }
  }
}

TEST_F(RegistryTest, AFeatureAnswersThroughTheLinkItWasGiven) {
  EchoFeature echo;
  ASSERT_TRUE(registry_.Register(echo, 0));
  Json(R"({"act":7,"cmd":2})");
  const std::vector<RecordingPhone::Sent> sent = phone_.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].destination, kPhone);
  EXPECT_EQ(sent[0].local, "10.0.0.1");
  EXPECT_EQ(sent[0].json["cmd"].asInt(), 102);
  EXPECT_EQ(&echo.Phone(), &phone_);
  EXPECT_NE(&echo.Phone(), NetworkPhoneLink::Instance()) << "the program's link must stay out of it";
}

// A feature may be asked before it is registered: it has no link then, and what it sends is
// dropped with one warning for the process rather than sent through the program's link.
TEST_F(RegistryTest, AFeatureNotRegisteredHasNoLinkAndItsAnswersAreDropped) {
  EchoFeature echo;
  EXPECT_NE(&echo.Phone(), NetworkPhoneLink::Instance());
  EXPECT_FALSE(echo.Phone().IsClientConnected());
  EXPECT_TRUE(echo.Phone().ClientIp().IsUnspecified());
  corvane::test::LogCapture log;
  for (const std::string text : {R"({"act":7,"cmd":2})", R"({"act":7,"cmd":3})"}) {
    Json::Value value;
    ASSERT_TRUE(ParseJsonText(text, value));
    echo.OnJsonCommand(ZLJsonPacket(value, MakeJsonPacket(text, kPhone)));
  }
  EXPECT_FALSE(echo.Phone().SendToPhone(Json::Value()));
  const std::vector<std::string> lines = log.Lines();
  EXPECT_LE(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("no phone link") != std::string::npos; }),
            1);
  EXPECT_TRUE(phone_.Take().empty());
}

}  // namespace
