// The act 6, 13 and 14 handlers and the whiteboard slide relay (act 4): what they ask of their
// controllers and what the phone hears back, also when they were handed none.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "media/AirPlayProtocolHandler.h"
#include "phone/features/input/InputProtocolHandler.h"
#include "phone/features/netmgr/AndroidMirrorProtocolHandler.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "phone/features/vnslide/VNSlideProtocolHandler.h"
#include "phone/tests/LoopbackPeer.h"
#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "presenter/annotation/AnnotationProtocolHandler.h"
#include "tests/support/LogCapture.h"

namespace {

using corvane::test::LogCapture;
using Calls = std::vector<std::string>;
constexpr const char* kPhone = "10.0.0.2";

ZLJsonPacket Json(const std::string& text, const std::string& peer = kPhone) {
  const CommandPacket packet = MakeJsonPacket(text, peer);
  return ZLJsonPacket(ZLJsonPacket::Parse(packet.Payload(), packet.Length()), packet);
}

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
    handler_.HandleJsonPacket(Json(c.packet));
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
  handler_.HandleJsonPacket(Json(R"({"act":6,"cmd":6,"color":16711680})"));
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
    handler_.HandleJsonPacket(Json(packet));
    EXPECT_TRUE(TakeCalls().empty()) << packet;
    EXPECT_TRUE(phone_.Take().empty()) << packet;
  }
}

TEST_F(AnnotationHandlerTest, PauseHoldsPenBytesAndWidthUntilAColourArrives) {
  handler_.HandleJsonPacket(Json(R"({"act":6,"cmd":3,"state":"on"})"));
  EXPECT_TRUE(Bytes({0xD1, 0x00, 0x64, 0x00, 0xC8}).empty());
  handler_.HandleJsonPacket(Json(R"({"act":6,"cmd":4,"width":3})"));
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_TRUE(phone_.Take().empty());
  handler_.HandleJsonPacket(Json(R"({"act":6,"cmd":2,"r":"0","g":"0","b":"0"})"));
  TakeCalls();
  EXPECT_EQ(Bytes({0xD1, 0x00, 0x64, 0x00, 0xC8}), Calls{"down 100,200 kind 0"});
  handler_.HandleJsonPacket(Json(R"({"act":6,"cmd":3,"state":"off"})"));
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

TEST(AirPlayHandlerTest, CommandsAndNotices) {
  RecordingPhone phone;
  Calls calls;
  bool ready = true;
  AirPlayProtocolHandler::Controller c;
  c.enableAirPlay = [&](int version) { calls.push_back("enable " + std::to_string(version)); };
  c.disableAirPlay = [&] { calls.push_back("disable"); };
  c.isReady = [&] { return ready; };
  AirPlayProtocolHandler handler(c, phone.Make());

  handler.HandleJsonPacket(Json(R"({"act":13,"cmd":1,"ios_major_version":12})"));
  handler.HandleJsonPacket(Json(R"({"act":13,"cmd":2})"));
  EXPECT_EQ(calls, (Calls{"enable 12", "disable"}));
  handler.HandleJsonPacket(Json(R"({"act":13,"cmd":3})"));
  ready = false;
  handler.HandleJsonPacket(Json(R"({"act":13,"cmd":3})"));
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

class FakeDisplay {
 public:
  AndroidMirrorProtocolHandler::Display Bind() {
    AndroidMirrorProtocolHandler::Display d;
    d.start = [this] {
      ++starts;
      return startResult;
    };
    d.setCloseCallback = [this](std::function<void()> callback) { close = std::move(callback); };
    d.quit = [this] { ++quits; };
    return d;
  }

  bool startResult = true;
  int starts = 0;
  int quits = 0;
  std::function<void()> close;
};

class AndroidMirrorTest : public ::testing::Test {
 protected:
  void SetUp() override { handler_.UseDisplay(display_.Bind()); }
  void TearDown() override {
    handler_.Stop();
    ZLNetworkManager::GetInstance()->WaitVideoStreamServerEnded(20000);
  }

  FakeDisplay display_;
  RecordingPhone phone_;
  AndroidMirrorProtocolHandler handler_{phone_.Make(), 0};
};

TEST_F(AndroidMirrorTest, StartOpensTheStreamPortOnceAndStopClosesIt) {
  handler_.HandleJsonPacket(Json(R"({"act":14,"cmd":1})", "10.0.0.7"));
  ASSERT_TRUE(handler_.IsRunning());
  const uint16_t port = ZLNetworkManager::GetInstance()->VideoStreamPort();
  ASSERT_NE(port, 0);
  const int fd = loopback::ConnectTcp(port);
  EXPECT_GE(fd, 0);
  ::close(fd);
  auto sent = phone_.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].how, "sync");
  EXPECT_EQ(sent[0].destination, "10.0.0.7");  // the act 14 sender
  EXPECT_EQ(sent[0].json["cmd"].asInt(), 101);

  handler_.HandleJsonPacket(Json(R"({"act":14,"cmd":1})", "10.0.0.7"));  // already running
  EXPECT_EQ(display_.starts, 1);
  EXPECT_TRUE(phone_.Take().empty());

  display_.close();  // the user closed the video window
  sent = phone_.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].how, "async");
  EXPECT_EQ(sent[0].json["cmd"].asInt(), 102);
  EXPECT_TRUE(handler_.IsRunning());

  handler_.HandleJsonPacket(Json(R"({"act":14,"cmd":2})", "10.0.0.7"));
  EXPECT_FALSE(handler_.IsRunning());
  EXPECT_EQ(display_.quits, 1);
  EXPECT_EQ(ZLNetworkManager::GetInstance()->VideoStreamPort(), 0);
  EXPECT_EQ(loopback::ConnectTcp(port), -1);
  handler_.HandleJsonPacket(Json(R"({"act":14,"cmd":2})", "10.0.0.7"));  // stopped: nothing
  EXPECT_EQ(display_.quits, 1);
}

TEST_F(AndroidMirrorTest, ADisplayThatCannotStartClosesThePortAgainAndTellsThePhoneNothing) {
  display_.startResult = false;
  handler_.HandleJsonPacket(Json(R"({"act":14,"cmd":1})"));
  EXPECT_FALSE(handler_.IsRunning());
  EXPECT_EQ(ZLNetworkManager::GetInstance()->VideoStreamPort(), 0);
  EXPECT_TRUE(phone_.Take().empty());
}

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
    handler.HandleJsonPacket(Json(packet));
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

// A handler that start-up handed nothing drops what would drive the missing part, says so in the
// log and tells the phone nothing; the phone still hears the notices that need no such part.
TEST(UnboundHandlersTest, DropWhatTheyWouldDriveAndTellThePhoneNothing) {
  RecordingPhone phone;
  AirPlayProtocolHandler airPlay({}, phone.Make());
  AnnotationProtocolHandler annotation({}, phone.Make());
  AndroidMirrorProtocolHandler mirror(phone.Make(), 0);
  VNSlideProtocolHandler slides({}, phone.Make());
  InputProtocolHandler input;
  struct Case {
    const char* name;
    PhoneFeature* feature;
    const char* json;  // else the bytes
    std::vector<uint8_t> bytes;
    const char* logged;  // null: dropped without a line
  };
  const Case cases[] = {
      {"AirPlay on", &airPlay, R"({"act":13,"cmd":1,"ios_major_version":12})", {}, "no AirPlay controller was given"},
      {"AirPlay status", &airPlay, R"({"act":13,"cmd":3})", {}, "no AirPlay controller was given"},
      {"annotation start", &annotation, R"({"act":6,"cmd":0,"color":255})", {}, "no annotation controller was given"},
      {"pen down", &annotation, nullptr, {0xD1, 0x00, 0x01, 0x00, 0x02}, nullptr},
      {"mirror start", &mirror, R"({"act":14,"cmd":1})", {}, "no video display was given"},
      {"slide page", &slides, R"({"act":4,"cmd":10,"seq":3})", {}, "no whiteboard link was given"},
      {"magnifier move", &input, nullptr, {0xA0, 0xFF, 0xF6, 0x00, 0x0A}, "no magnifier was given"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    if (c.json != nullptr) {
      c.feature->OnJsonCommand(Json(c.json));
    } else {
      std::vector<uint8_t> packet{0};
      packet.insert(packet.end(), c.bytes.begin(), c.bytes.end());
      c.feature->OnByteCommand(MakePacket(packet, kPhone));
    }
    EXPECT_TRUE(phone.Take().empty()) << c.name;
    if (c.logged != nullptr) {
      EXPECT_TRUE(log.Contains(c.logged)) << c.name;
    }
  }
  EXPECT_FALSE(mirror.IsRunning());
  EXPECT_EQ(ZLNetworkManager::GetInstance()->VideoStreamPort(), 0);
  EXPECT_TRUE(ZLNetworkManager::GetInstance()->WaitVideoStreamServerEnded(20000));
  airPlay.OnPhoneGone();
  annotation.OnPhoneGone();
  mirror.OnPhoneGone();
  slides.SendVnSlideStatus7ToPhone();
  const auto sent = phone.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json["status"].asInt(), 7);
}

}  // namespace
