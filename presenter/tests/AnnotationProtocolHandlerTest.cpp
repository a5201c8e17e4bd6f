// The annotation's act 6 handler: what it asks of its controller and what the phone hears back, also
// when it was handed none.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "phone/tests/UnboundFeature.h"
#include "presenter/annotation/AnnotationProtocolHandler.h"

namespace {

using Calls = std::vector<std::string>;
constexpr const char* kPhone = "10.0.0.2";

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", value);
  return text;
}

class AnnotationHandlerTest : public ::testing::Test {
 protected:
  AnnotationHandlerTest() : handler_(Controller(), phone_.Make()) {}

  AnnotationProtocolHandler::Controller Controller() {
    AnnotationProtocolHandler::Controller c;
    auto note = [this](std::string text) { calls_.push_back(std::move(text)); };
    c.startAnnotation = [this, note](bool retain) {
      note("start retain=" + std::to_string(retain));
      return startResult_;
    };
    c.startAnnotationWithPen = [this, note](uint32_t color, int width, bool retain) {
      note("startWithPen " + Hex(color) + " " + std::to_string(width) + " retain=" + std::to_string(retain));
      return startResult_;
    };
    c.closeAnnotation = [note] { note("close"); };
    c.setPenColor = [note](uint32_t color) { note("color " + Hex(color)); };
    c.setPenWidth = [note](int width) { note("width " + std::to_string(width)); };
    c.clearWriting = [note] { note("clear"); };
    c.enableWriting = [note](bool enable) { note("enable " + std::to_string(enable)); };
    c.undoredo = [note](int step) { note("undo " + std::to_string(step)); };
    auto pen = [note](const char* name) {
      return [note, name](int x, int y, int kind) {
        note(std::string(name) + " " + std::to_string(x) + "," + std::to_string(y) + " kind " + std::to_string(kind));
      };
    };
    c.penDown = pen("down");
    c.penMove = pen("move");
    c.penUp = pen("up");
    c.isSlideShowing = [this] { return slideShowing_; };
    return c;
  }

  Calls Bytes(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> packet{0};
    packet.insert(packet.end(), bytes.begin(), bytes.end());
    handler_.HandleBytePacket(MakePacket(packet, kPhone));
    return TakeCalls();
  }

  Calls TakeCalls() {
    Calls out;
    out.swap(calls_);
    return out;
  }

  RecordingPhone phone_;
  Calls calls_;
  bool startResult_ = true;
  bool slideShowing_ = false;
  AnnotationProtocolHandler handler_;
};

TEST_F(AnnotationHandlerTest, CommandsDriveTheControllerAndAnswerThePhone) {
  struct Case {
    const char* packet;
    Calls calls;
    std::string replyCmd;  // "" for no reply
    std::string replyMember;
    std::string replyValue;
  };
  const std::vector<Case> cases = {
      {R"({"act":6,"cmd":0,"option":1,"retain":1,"color":16711680,"penwidth":4})",
       {"startWithPen 0000FF 4 retain=1"}, "20", "state", "on"},
      {R"({"act":6,"cmd":0,"option":1,"retain":0})", {"start retain=0"}, "20", "state", "on"},
      {R"({"act":6,"cmd":0,"option":2})", {}, "20", "state", "off"},  // no slide show
      {R"({"act":6,"cmd":1})", {"close"}, "20", "state", "off"},
      {R"({"act":6,"cmd":2,"r":"18","g":"52","b":"86"})", {"color 563412"}, "21", "g", "52"},
      {R"({"act":6,"cmd":4,"width":7})", {"width 7"}, "23", "width", "7"},
      {R"({"act":6,"cmd":5})", {"clear"}, "", "", ""},
      {R"({"act":6,"cmd":6,"color":16711680})", {"color 0000FF"}, "21", "r", "255"},
      {R"({"act":6,"cmd":7})", {"enable 0"}, "", "", ""},
      {R"({"act":6,"cmd":8,"step":-2})", {"undo -2"}, "", "", ""},
      {R"({"act":6,"cmd":8,"step":3})", {"undo 3"}, "", "", ""},
      {R"({"act":6,"cmd":8,"step":0})", {}, "", "", ""},
      {R"({"act":6,"cmd":99})", {}, "", "", ""},
  };
  for (const Case& c : cases) {
    handler_.HandleJsonPacket(MakeJsonCommand(c.packet, kPhone));
    EXPECT_EQ(TakeCalls(), c.calls) << c.packet;
    const auto sent = phone_.Take();
    if (c.replyCmd.empty()) {
      EXPECT_TRUE(sent.empty()) << c.packet;
      continue;
    }
    ASSERT_EQ(sent.size(), 1u) << c.packet;
    EXPECT_EQ(sent[0].how, "sync");
    EXPECT_EQ(sent[0].destination, kPhone);
    EXPECT_EQ(sent[0].local, "10.0.0.1");
    EXPECT_EQ(sent[0].json["act"].asInt(), 6);
    EXPECT_EQ(std::to_string(sent[0].json["cmd"].asInt()), c.replyCmd) << c.packet;
    const Json::Value& member = sent[0].json[c.replyMember];
    EXPECT_EQ(member.isString() ? member.asString() : std::to_string(member.asUInt()), c.replyValue) << c.packet;
  }
}

TEST_F(AnnotationHandlerTest, PureRedFromTheColourIntegerAnswersTheComponentsAsTexts) {
  handler_.HandleJsonPacket(MakeJsonCommand(R"({"act":6,"cmd":6,"color":16711680})", kPhone));
  EXPECT_EQ(TakeCalls(), Calls{"color 0000FF"});  // red in the lowest byte
  const auto sent = phone_.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json["cmd"].asInt(), 21);
  EXPECT_EQ(sent[0].json["r"], Json::Value("255"));
  EXPECT_EQ(sent[0].json["g"], Json::Value("0"));
  EXPECT_EQ(sent[0].json["b"], Json::Value("0"));
}

TEST_F(AnnotationHandlerTest, ColourTextsThatAreNotDecimalComponentsDropTheCommand) {
  for (const char* packet : {R"({"act":6,"cmd":2,"r":"red","g":"0","b":"0"})", R"({"act":6,"cmd":2,"g":"0","b":"0"})",
                             R"({"act":6,"cmd":2,"r":"256","g":"0","b":"0"})", R"({"act":6,"cmd":2,"r":5,"g":"0","b":"0"})",
                             R"({"act":6,"cmd":2,"r":"-1","g":"0","b":"0"})", R"({"act":6,"cmd":6,"color":"red"})"}) {
    handler_.HandleJsonPacket(MakeJsonCommand(packet, kPhone));
    EXPECT_TRUE(TakeCalls().empty()) << packet;
    EXPECT_TRUE(phone_.Take().empty()) << packet;
  }
}

TEST_F(AnnotationHandlerTest, PauseHoldsPenBytesAndWidthUntilAColourArrives) {
  handler_.HandleJsonPacket(MakeJsonCommand(R"({"act":6,"cmd":3,"state":"on"})", kPhone));
  EXPECT_TRUE(Bytes({0xD1, 0x00, 0x64, 0x00, 0xC8}).empty());
  handler_.HandleJsonPacket(MakeJsonCommand(R"({"act":6,"cmd":4,"width":3})", kPhone));
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_TRUE(phone_.Take().empty());
  handler_.HandleJsonPacket(MakeJsonCommand(R"({"act":6,"cmd":2,"r":"0","g":"0","b":"0"})", kPhone));
  TakeCalls();
  EXPECT_EQ(Bytes({0xD1, 0x00, 0x64, 0x00, 0xC8}), Calls{"down 100,200 kind 0"});
  handler_.HandleJsonPacket(MakeJsonCommand(R"({"act":6,"cmd":3,"state":"off"})", kPhone));
  EXPECT_EQ(Bytes({0xD2, 0x00, 0x01, 0x00, 0x02}), Calls{"move 1,2 kind 0"});
}

TEST_F(AnnotationHandlerTest, PenBytes) {
  EXPECT_EQ(Bytes({0xE1, 0x00, 0x01, 0x00, 0x02, 0xFF, 0x00, 0x00}), (Calls{"color 0000FF", "down 1,2 kind 1"}));
  EXPECT_EQ(Bytes({0xD1, 0xFF, 0xFF, 0x00, 0x00}), Calls{"down 65535,0 kind 0"});
  EXPECT_EQ(Bytes({0xE2, 0x00, 0x05, 0x00, 0x06, 0x12, 0x34, 0x56}), Calls{"move 5,6 kind 1"});  // colour only on down
  EXPECT_EQ(Bytes({0xD3, 0x00, 0x05, 0x00, 0x06}), Calls{"up 5,6 kind 0"});
  EXPECT_TRUE(Bytes({0xD4, 0x00, 0x05, 0x00, 0x06}).empty());
  EXPECT_TRUE(Bytes({0xD1, 0x00, 0x05}).empty());  // too short
}

TEST_F(AnnotationHandlerTest, NoticesAndPenBytesToThePhone) {
  handler_.AsyncSendAnnotationState(true);
  handler_.AsyncSendAnnotationNotice24();
  handler_.SendPenDown(0x1234, 0x5678);
  handler_.SendPenUp(1, 2);
  const auto sent = phone_.Take();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].how, "async");
  EXPECT_EQ(sent[0].json["cmd"].asInt(), 20);
  EXPECT_EQ(sent[0].json["state"].asString(), "on");
  EXPECT_EQ(sent[1].json["cmd"].asInt(), 24);
  EXPECT_EQ(sent[2].how, "udp");
  EXPECT_EQ(sent[2].bytes, (std::vector<uint8_t>{0xD1, 0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(sent[3].bytes, (std::vector<uint8_t>{0xD3, 0x00, 0x01, 0x00, 0x02}));
}

// Handed no controller, it drops what would drive one and tells the phone nothing, nor when the
// phone goes.
TEST(UnboundAnnotationHandlerTest, DropsWhatItWouldDriveAndTellsThePhoneNothing) {
  RecordingPhone phone;
  AnnotationProtocolHandler annotation({}, phone.Make());
  ExpectDroppedQuietly(
      annotation, phone,
      {{"annotation start", R"({"act":6,"cmd":0,"color":255})", {}, "no annotation controller was given"},
       {"pen down", nullptr, {0xD1, 0x00, 0x01, 0x00, 0x02}, nullptr}});
  annotation.OnPhoneGone();
  EXPECT_TRUE(phone.Take().empty());
}

}  // namespace
