// The whiteboard slide relay (act 4): what it asks of the whiteboard program and what the phone hears
// back, also when it was handed no link to one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phone/features/vnslide/VNSlideProtocolHandler.h"
#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "phone/tests/UnboundFeature.h"

namespace {

using Calls = std::vector<std::string>;
constexpr const char* kPhone = "10.0.0.2";

// A whiteboard program of the given version with slides, as the relay sees it through the link.
struct FakeWhiteboardLink {
  bool running = true;
  bool vn5 = true;
  int slide = 3;
  int count = 12;
  int width = 1600;
  int height = 1200;
  bool thumbnailOk = true;
  Calls calls;

  VNSlideProtocolHandler::Whiteboard Make() {
    VNSlideProtocolHandler::Whiteboard w;
    w.isAvailable = [this] { return running; };
    w.isVN5 = [this] { return vn5; };
    w.handshake = [this] {
      calls.push_back("handshake");
      return running;
    };
    w.sendRequest73 = [this] {
      calls.push_back("73");
      ++slide;
      return running;
    };
    w.sendRequest74 = [this] {
      calls.push_back("74");
      --slide;
      return running;
    };
    w.goToSlide = [this](int s) {
      calls.push_back("go " + std::to_string(s));
      slide = s;
      return running && vn5;
    };
    w.queryCurrentSlide = [this](int& s) {
      s = slide;
      return true;
    };
    w.querySlideSum = [this](int& c) {
      c = count;
      return true;
    };
    w.querySize = [this](int& wd, int& ht) {
      wd = width;
      ht = height;
      return true;
    };
    w.sendRequest41V5 = [this] { return thumbnailOk; };
    w.sendRequest42V5 = [this] {
      calls.push_back("42");
      return true;
    };
    w.thumbnailFileId = [] { return std::string("fuid-1"); };
    w.generateFirstSlideThumbnail = [this](std::string& id) {
      id = "fuid-first";
      return thumbnailOk;
    };
    w.setAnnotationPage = [this](int page) { calls.push_back("page " + std::to_string(page)); };
    w.stopAnnotation = [this] { calls.push_back("stopAnnotation"); };
    return w;
  }
};

class VNSlideTest : public ::testing::Test {
 protected:
  // The one answer to `packet`, or null when none.
  Json::Value Answer(const std::string& packet) {
    VNSlideProtocolHandler handler(whiteboard_.Make(), phone_.Make());
    handler.HandleJsonPacket(MakeJsonCommand(packet, kPhone));
    const auto sent = phone_.Take();
    EXPECT_LE(sent.size(), 1u);
    return sent.empty() ? Json::Value() : sent[0].json;
  }

  FakeWhiteboardLink whiteboard_;
  RecordingPhone phone_;
};

TEST_F(VNSlideTest, NextSlideAnswersThePageResultWithTheWhiteboardsSlideState) {
  const Json::Value a = Answer(R"({"act":4,"cmd":10,"seq":7})");
  EXPECT_EQ(a["act"].asInt(), 4);
  EXPECT_EQ(a["cmd"].asInt(), 42);
  EXPECT_EQ(a["status"].asInt(), 1);
  EXPECT_EQ(a["totalPage"].asInt(), 12);
  EXPECT_EQ(a["currentPage"].asInt(), 4);
  EXPECT_EQ(a["playAction"].asInt(), 2);
  EXPECT_EQ(a["errorcode"].asInt(), 0);
  EXPECT_TRUE(a["seq"].isUInt());
  EXPECT_EQ(a["seq"].asUInt(), 7u);
  EXPECT_EQ(whiteboard_.calls, (Calls{"73", "page 4"}));
}

TEST_F(VNSlideTest, GoToSlideAnswersWithPlayAction1) {
  const Json::Value a = Answer(R"({"act":4,"cmd":44,"slide":9,"seq":2})");
  EXPECT_EQ(a["currentPage"].asInt(), 9);
  EXPECT_EQ(a["playAction"].asInt(), 1);
  EXPECT_EQ(a["errorcode"].asInt(), 0);
}

TEST_F(VNSlideTest, WithoutAWhiteboardProgramPageCommandsFailWithZeroPages) {
  whiteboard_.running = false;
  for (const char* packet : {R"({"act":4,"cmd":10,"seq":1})", R"({"act":4,"cmd":11,"seq":1})",
                             R"({"act":4,"cmd":44,"slide":2,"seq":1})"}) {
    const Json::Value a = Answer(packet);
    EXPECT_EQ(a["cmd"].asInt(), 42) << packet;
    EXPECT_EQ(a["errorcode"].asInt(), -1) << packet;
    EXPECT_EQ(a["totalPage"].asInt(), 0) << packet;
    EXPECT_EQ(a["currentPage"].asInt(), 0) << packet;
  }
  EXPECT_EQ(Answer(R"({"act":4,"cmd":9})")["status"].asInt(), 0);
  EXPECT_EQ(Answer(R"({"act":4,"cmd":19})")["status"].asInt(), 0);
  EXPECT_TRUE(Answer(R"({"act":4,"cmd":41})").isNull());
  EXPECT_TRUE(Answer(R"({"act":4,"cmd":45})").isNull());
}

TEST_F(VNSlideTest, AVersion3ProgramPagesWithoutAnswerAndRefusesTheRest) {
  whiteboard_.vn5 = false;
  EXPECT_TRUE(Answer(R"({"act":4,"cmd":10})").isNull());
  EXPECT_EQ(whiteboard_.calls, Calls{"73"});
  EXPECT_EQ(Answer(R"({"act":4,"cmd":44,"slide":2})")["errorcode"].asInt(), -1);
  EXPECT_EQ(Answer(R"({"act":4,"cmd":9})")["status"].asInt(), 1);
  EXPECT_EQ(Answer(R"({"act":4,"cmd":19})")["status"].asInt(), 1);
  EXPECT_TRUE(Answer(R"({"act":4,"cmd":41})").isNull());
}

TEST_F(VNSlideTest, Thumbnails) {
  Json::Value a = Answer(R"({"act":4,"cmd":19,"seq":5})");
  EXPECT_EQ(a["cmd"].asInt(), 101);
  EXPECT_EQ(a["status"].asInt(), 2);
  EXPECT_NEAR(a["slideScale"].asDouble(), 4.0 / 3.0, 1e-6);
  EXPECT_EQ(a["fuid"].asString(), "fuid-1");
  whiteboard_.width = 0;
  whiteboard_.height = 0;
  EXPECT_DOUBLE_EQ(Answer(R"({"act":4,"cmd":19})")["slideScale"].asDouble(), 1.0);
  a = Answer(R"({"act":4,"cmd":41,"seq":6})");
  EXPECT_EQ(a["cmd"].asInt(), 43);
  EXPECT_EQ(a["fuid"].asString(), "fuid-first");
  EXPECT_EQ(a["errorcode"].asInt(), 0);
  EXPECT_EQ(a["totalPage"].asInt(), 12);
  whiteboard_.thumbnailOk = false;
  EXPECT_EQ(Answer(R"({"act":4,"cmd":19})")["status"].asInt(), 0);
  EXPECT_EQ(Answer(R"({"act":4,"cmd":41})")["errorcode"].asInt(), 1);
}

TEST_F(VNSlideTest, EndOfShowAndNotices) {
  EXPECT_TRUE(Answer(R"({"act":4,"cmd":45})").isNull());
  EXPECT_EQ(whiteboard_.calls, (Calls{"42", "stopAnnotation"}));
  whiteboard_.calls.clear();
  VNSlideProtocolHandler handler(whiteboard_.Make(), phone_.Make());
  handler.SendVnSlidePageToPhone(6);
  handler.SendVnSlideStatus7ToPhone();
  EXPECT_EQ(whiteboard_.calls, (Calls{"page 6", "stopAnnotation"}));
  const auto sent = phone_.Take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].json["status"].asInt(), 5);
  EXPECT_EQ(sent[0].json["gopage"].asInt(), 6);
  EXPECT_EQ(sent[1].json["status"].asInt(), 7);
  EXPECT_EQ(sent[0].how, "async");
  EXPECT_EQ(sent[1].how, "async");
}

TEST(UnboundVNSlideTest, HandedNoLinkItDropsPagesAndStillTellsTheEndOfTheShow) {
  RecordingPhone phone;
  VNSlideProtocolHandler slides({}, phone.Make());
  ExpectDroppedQuietly(slides, phone,
                       {{"slide page", R"({"act":4,"cmd":10,"seq":3})", {}, "no whiteboard link was given"}});
  slides.SendVnSlideStatus7ToPhone();
  const auto sent = phone.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json["status"].asInt(), 7);
}

}  // namespace
