// AirPlay's act 13 handler: what it asks of its controller and what the phone hears back, also when
// it was handed none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/AirPlayProtocolHandler.h"
#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "phone/tests/UnboundFeature.h"

namespace {

using Calls = std::vector<std::string>;
constexpr const char* kPhone = "10.0.0.2";

TEST(AirPlayHandlerTest, CommandsAndNotices) {
  RecordingPhone phone;
  Calls calls;
  bool ready = true;
  AirPlayProtocolHandler::Controller c;
  c.enableAirPlay = [&](int version) { calls.push_back("enable " + std::to_string(version)); };
  c.disableAirPlay = [&] { calls.push_back("disable"); };
  c.isReady = [&] { return ready; };
  AirPlayProtocolHandler handler(c, phone.Make());

  handler.HandleJsonPacket(MakeJsonCommand(R"({"act":13,"cmd":1,"ios_major_version":12})", kPhone));
  handler.HandleJsonPacket(MakeJsonCommand(R"({"act":13,"cmd":2})", kPhone));
  EXPECT_EQ(calls, (Calls{"enable 12", "disable"}));
  handler.HandleJsonPacket(MakeJsonCommand(R"({"act":13,"cmd":3})", kPhone));
  ready = false;
  handler.HandleJsonPacket(MakeJsonCommand(R"({"act":13,"cmd":3})", kPhone));
  auto sent = phone.Take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].json["cmd"].asInt(), 23);
  EXPECT_TRUE(sent[0].json["status"].isBool());
  EXPECT_TRUE(sent[0].json["status"].asBool());
  EXPECT_FALSE(sent[1].json["status"].asBool());

  handler.SendAirPlayServiceInfo(7000, "Corvane_ABC", R"({"deviceid":"aa"})", "ABC@Corvane", "not json");
  handler.SendAirPlayNotice21();
  handler.MakeUrlPlaybackStatus();
  sent = phone.Take();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].how, "async");
  EXPECT_EQ(sent[0].json["cmd"].asInt(), 20);
  EXPECT_EQ(sent[0].json["port"].asUInt(), 7000u);
  EXPECT_EQ(sent[0].json["airplay_txt"]["deviceid"].asString(), "aa");
  EXPECT_TRUE(sent[0].json["airtunes_txt"].isNull());
  EXPECT_EQ(sent[1].json["cmd"].asInt(), 21);
  EXPECT_EQ(sent[2].json["cmd"].asInt(), 24);
  EXPECT_FALSE(sent[2].json["status"].asBool());
}

TEST(AirPlayHandlerTest, HandedNoControllerItDropsWhatItWouldDriveAndTellsThePhoneNothing) {
  RecordingPhone phone;
  AirPlayProtocolHandler airPlay({}, phone.Make());
  ExpectDroppedQuietly(
      airPlay, phone,
      {{"AirPlay on", R"({"act":13,"cmd":1,"ios_major_version":12})", {}, "no AirPlay controller was given"},
       {"AirPlay status", R"({"act":13,"cmd":3})", {}, "no AirPlay controller was given"}});
  airPlay.OnPhoneGone();
  EXPECT_TRUE(phone.Take().empty());
}

}  // namespace
