#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/notify/Singleton.h"
#include "core/utils/JsonText.h"
#include "media/AirPlayProtocolHandler.h"
#include "phone/features/input/InputProtocolHandler.h"
#include "phone/features/vnslide/VNSlideProtocolHandler.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "phone/tests/RecordingFeature.h"
#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "picture/tests/PictureWindowMaker.h"
#include "picture/viewer/PictureViewerController.h"
#include "presenter/annotation/AnnotationProtocolHandler.h"
#include "presenter/slideshow/ZLPresenterActionProcessor.h"
#include "startup/PhoneFeatures.h"
#include "tests/support/LogCapture.h"

namespace {

using corvane::test::LogCapture;
using Feature = PhoneFeatures::Feature;

// The feature that takes each of `feature`'s commands in `registry`, or null where none does.
std::vector<const PhoneFeature*> Takers(const PhoneFeatureRegistry& registry, const PhoneFeature& feature) {
  std::vector<const PhoneFeature*> takers;
  const PhoneFeature::Claims claims = feature.Takes();
  for (const PhoneFeature::ActClaim& act : claims.acts) {
    if (act.cmds.empty()) {
      takers.push_back(registry.ForJson(act.act, 0));
    }
    for (int cmd : act.cmds) {
      takers.push_back(registry.ForJson(act.act, cmd));
    }
  }
  for (const PhoneFeature::ByteRange& range : claims.bytes) {
    for (int code = range.first; code <= range.last; ++code) {
      takers.push_back(registry.ForByte(static_cast<uint8_t>(code)));
    }
  }
  return takers;
}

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
  UsePictureWindowMaker();
  PictureViewerController* pictures = Singleton<PictureViewerController>::Instance();
  ASSERT_TRUE(pictures->InitMultiPicture("12", 0x0000FF, 5, false));
  ASSERT_NE(pictures->GetActivePictureWindow(), nullptr);
  const std::string text = R"({"act":4,"cmd":12})";
  Json::Value value;
  ASSERT_TRUE(ParseJsonText(text, value));
  ZLPresenterActionProcessor::Instance()->ProcessJsonPacket(ZLJsonPacket(value, MakeJsonPacket(text, "10.0.0.2")));
  EXPECT_EQ(pictures->GetActivePictureWindow(), nullptr);
}

// The slide relay as start-up binds it asks the whiteboard link, which finds no whiteboard
// program running: the phone hears the failure.
TEST(PhoneFeaturesTest, TheSlideRelayAnswersFailureWhileNoWhiteboardProgramRuns) {
  RecordingPhone phone;
  PhoneFeatureRegistry registry(phone);
  ASSERT_TRUE(PhoneFeatures::Join(registry, {Feature::kSlides}));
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

// A host joins only the features it tests: they take their commands, the others' stay unclaimed.
TEST(PhoneFeaturesTest, ASubsetTakesItsCommandsAndLeavesTheOthersUnclaimed) {
  RecordingPhone phone;
  PhoneFeatureRegistry registry(phone);
  ASSERT_TRUE(PhoneFeatures::Join(registry, {Feature::kInput, Feature::kAirPlay}));
  struct Case {
    const char* name;
    const PhoneFeature* feature;
    bool joined;
  };
  const Case cases[] = {
      {"input", Singleton<InputProtocolHandler>::Instance(), true},
      {"AirPlay", Singleton<AirPlayProtocolHandler>::Instance(), true},
      {"annotation", Singleton<AnnotationProtocolHandler>::Instance(), false},
      {"slide show", ZLPresenterActionProcessor::Instance(), false},
  };
  for (const Case& c : cases) {
    const std::vector<const PhoneFeature*> takers = Takers(registry, *c.feature);
    ASSERT_FALSE(takers.empty()) << c.name;
    for (const PhoneFeature* taker : takers) {
      EXPECT_EQ(taker, c.joined ? c.feature : nullptr) << c.name;
    }
  }
  EXPECT_EQ(&Singleton<AirPlayProtocolHandler>::Instance()->Phone(), &phone);
}

TEST(PhoneFeaturesTest, ASubsetWithACommandClaimedAlreadyIsRefused) {
  RecordingPhone phone;
  PhoneFeatureRegistry registry(phone);
  std::vector<std::string> calls;
  RecordingFeature intruder("intruder", Singleton<AirPlayProtocolHandler>::Instance()->Takes(), calls);
  ASSERT_TRUE(registry.Register(intruder, 0));
  LogCapture log;
  EXPECT_FALSE(PhoneFeatures::Join(registry, {Feature::kInput, Feature::kAirPlay}));
  EXPECT_TRUE(log.Contains("claims a command that intruder takes already"));
  EXPECT_FALSE(log.Contains("phone features joined"));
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
