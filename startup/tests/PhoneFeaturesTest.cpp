#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/notify/Singleton.h"
#include "core/utils/JsonText.h"
#include "phone/features/vnslide/VNSlideProtocolHandler.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "phone/tests/RecordingFeature.h"
#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "presenter/ZLPresenterActionProcessor.h"
#include "startup/PhoneFeatures.h"
#include "tests/support/LogCapture.h"

namespace {

using corvane::test::LogCapture;

// When the phone is gone, every module it may have started stops in the design's order, each
// followed by its log line.
TEST(PhoneFeaturesTest, ThePhoneGoneStopsTheModulesInTheirOrder) {
  RecordingPhone phone;
  PhoneFeatureRegistry registry(phone);
  ASSERT_TRUE(PhoneFeatures::Join(registry));
  LogCapture log;
  registry.StopAll();
  const std::vector<std::string> steps = {"CloseFileTransfer", "StopRecording",   "StopRecordingPlay",
                                          "CloseSpotlight",    "CloseLaserPointer", "StopMagnification",
                                          "StopAnnotation",    "StopAndroidMirror", "StopAirPlay"};
  const std::set<std::string> wanted(steps.begin(), steps.end());
  std::vector<std::string> seen;
  for (const std::string& line : log.Lines()) {
    const std::string last = line.substr(line.rfind(' ') + 1);  // after the function's name
    if (wanted.count(last) != 0) {
      seen.push_back(last);
    }
  }
  EXPECT_EQ(seen, steps);
}

// The slide show and the picture viewer meet only here: a show the phone starts closes the
// picture windows first.
TEST(PhoneFeaturesTest, AShowStartClosesThePictureViewersWindows) {
  RecordingPhone phone;
  PhoneFeatureRegistry registry(phone);
  ASSERT_TRUE(PhoneFeatures::Join(registry));
  const std::string text = R"({"act":4,"cmd":12})";
  Json::Value value;
  ASSERT_TRUE(ParseJsonText(text, value));
  LogCapture log;
  ZLPresenterActionProcessor::Instance()->ProcessJsonPacket(ZLJsonPacket(value, MakeJsonPacket(text, "10.0.0.2")));
  EXPECT_TRUE(log.Contains("picture windows: not available"));
}

// The slide relay as start-up binds it asks the whiteboard link, which finds no whiteboard
// program running: the phone hears the failure.
TEST(PhoneFeaturesTest, TheSlideRelayAnswersFailureWhileNoWhiteboardProgramRuns) {
  RecordingPhone phone;
  PhoneFeatureRegistry registry(phone);
  ASSERT_TRUE(PhoneFeatures::Join(registry));
  const std::string text = R"({"act":4,"cmd":10,"seq":3})";
  Json::Value value;
  ASSERT_TRUE(ParseJsonText(text, value));
  const ZLJsonPacket packet(value, MakeJsonPacket(text, "10.0.0.2"));
  Singleton<VNSlideProtocolHandler>::Instance()->HandleJsonPacket(packet);
  const auto sent = phone.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json["errorcode"].asInt(), -1);
  EXPECT_EQ(sent[0].json["totalPage"].asInt(), 0);
  EXPECT_EQ(sent[0].json["seq"].asUInt(), 3u);
}

TEST(PhoneFeaturesTest, ACommandClaimedTwiceStopsTheStartUp) {
  RecordingPhone phone;
  PhoneFeatureRegistry registry(phone);
  std::vector<std::string> calls;
  RecordingFeature intruder("intruder", {{}, {{0xD4, 0xD4}}}, calls);  // the annotation pen's
  ASSERT_TRUE(registry.Register(intruder, 0));
  LogCapture log;
  EXPECT_FALSE(PhoneFeatures::Join(registry));
  EXPECT_TRUE(log.Contains("claims a command that intruder takes already"));
}

}  // namespace
