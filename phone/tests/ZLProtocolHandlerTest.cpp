#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "phone/dispatch/StrangerPacketLog.h"
#include "phone/dispatch/ZLProtocolHandler.h"
#include "phone/tests/RecordingTargets.h"
#include "tests/support/LogCapture.h"

using corvane::test::LogCapture;

namespace {

using Calls = std::vector<std::string>;

const char kPhone[] = "10.0.0.2";
const char kStranger[] = "10.0.0.9";

class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() : handler_(recorder_.Make()) {}

  Calls Json(const std::string& text, const std::string& peer = kPhone) {
    recorder_.calls.clear();
    handler_.ProcessPacket(MakeJsonPacket(text, peer));
    return recorder_.calls;
  }
  Calls Bytes(const std::vector<uint8_t>& payload, const std::string& peer = kPhone) {
    recorder_.calls.clear();
    std::vector<uint8_t> bytes{0};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    handler_.ProcessPacket(MakePacket(bytes, peer));
    return recorder_.calls;
  }

  RecordingTargets recorder_;
  ZLProtocolHandler handler_;
};

TEST_F(DispatchTest, ActRoutes) {
  struct Case {
    std::string json;
    Calls calls;
  };
  const std::vector<Case> cases = {
      {R"({"act":1,"cmd":5})", {"session 5"}},  // act 1 leaves the heartbeat to the login
      {R"({"act":2,"cmd":1})", {"input 1", "beat"}},
      {R"({"act":3,"cmd":1})", {"screenMirror 1", "beat"}},
      {R"({"act":4,"cmd":3})", {"slideShow 3", "beat"}},
      {R"({"act":4,"cmd":10})", {"whiteboardSlide 10", "beat"}},
      {R"({"act":4,"cmd":45})", {"whiteboardSlide 45", "beat"}},
      {R"({"act":4,"cmd":12})", {"slideShow 12", "beat"}},
      {R"({"act":5,"cmd":1})", {"fileAction 1", "beat"}},
      {R"({"act":6,"cmd":1})", {"annotation 1", "beat"}},
      {R"({"act":7,"cmd":1})", {"recorder 1", "beat"}},
      {R"({"act":8,"cmd":1})", {"spotlight 1", "beat"}},
      {R"({"act":9,"cmd":1})", {"pictureShow 1", "beat"}},
      {R"({"act":11,"cmd":1})", {"pictureViewer 1", "beat"}},
      {R"({"act":12,"cmd":1})", {"fileTransfer 1", "beat"}},
      {R"({"act":13,"cmd":1})", {"airPlay 1", "beat"}},
      {R"({"act":14,"cmd":1})", {"androidMirror 1", "beat"}},
      {R"({"act":15,"cmd":1})", {"whiteboardRemote 1", "beat"}},
      {R"({"act":16,"cmd":1})", {}},
      {R"({"act":0})", {}},
      {"not json", {}},
      {R"({"act":"4","cmd":3})", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Json(c.json), c.calls) << c.json;
  }
}

TEST_F(DispatchTest, PresenterToolRoutes) {
  struct Case {
    std::string json;
    Calls calls;
  };
  const std::vector<Case> cases = {
      {R"({"act":10,"cmd":0,"cursor":3})", {"laserOpen 3", "laserSetCursor 3", "beat"}},
      {R"({"act":10,"cmd":1,"cursor":2})", {"laserSetCursor 2", "beat"}},
      {R"({"act":10,"cmd":2})", {"laserClose", "beat"}},
      {R"({"act":10,"cmd":10})", {"spotlight 10", "beat"}},
      {R"({"act":10,"cmd":11})", {"spotlight 11", "beat"}},
      {R"({"act":10,"cmd":20})", {"magnifierStart 2.0", "beat"}},
      {R"({"act":10,"cmd":20,"ratio":3.5})", {"magnifierStart 3.5", "beat"}},
      {R"({"act":10,"cmd":21,"center_x":100,"center_y":200,"times":1.5})", {"magnifierZoom 1.5 100,200", "beat"}},
      {R"({"act":10,"cmd":21,"center_y":200,"times":1.5})", {"beat"}},
      {R"({"act":10,"cmd":22})", {"magnifierStop", "beat"}},
      {R"({"act":10,"cmd":23,"status":true})", {"maskClose", "beat"}},
      {R"({"act":10,"cmd":23,"status":false})", {"maskShow", "beat"}},
      {R"({"act":10,"cmd":23,"status":"yes"})", {"beat"}},
      {R"({"act":10,"cmd":99})", {"beat"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Json(c.json), c.calls) << c.json;
  }
}

TEST_F(DispatchTest, ByteRoutesByTheHighFourBits) {
  struct Case {
    std::vector<uint8_t> payload;
    Calls calls;
  };
  const std::vector<Case> cases = {
      {{0x00}, {"sessionBytes 00"}},
      {{0x0F}, {"sessionBytes 0F"}},
      {{0x10}, {}},
      {{0x8F}, {}},
      {{0x90, 0, 1, 0, 2}, {"inputBytes 90"}},
      {{0xBF}, {"inputBytes BF"}},
      {{0xC1}, {"presenterBytes C1"}},
      {{0xD1}, {"annotationBytes D1"}},
      {{0xEF}, {"annotationBytes EF"}},
      {{0xF1, 0x00, 0x01, 0x00, 0x02}, {"pictureTouchDown 1,2"}},
      {{0xF2, 0x00, 0x10, 0x00, 0x20}, {"pictureTouchMove 16,32"}},
      {{0xF3, 0xFF, 0xFF, 0x80, 0x00}, {"pictureTouchUp 65535,32768"}},
      {{0xF2, 0x00, 0x10}, {}},  // too short for its point
      {{0xF4}, {"pictureViewerBytes F4"}},
      {{0xF9}, {"pictureViewerBytes F9"}},
      {{0xF0}, {}},
      {{0xFA}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bytes(c.payload), c.calls) << "first byte " << (c.payload.empty() ? -1 : c.payload[0]);
  }
}

TEST_F(DispatchTest, StrangersAreAskedToLogIn) {
  const std::string refused = std::string("not-connected ") + kStranger + " 10.0.0.1";
  EXPECT_EQ(Json(R"({"act":4,"cmd":3})", kStranger), Calls{refused});
  EXPECT_EQ(Json(R"({"act":1,"cmd":1,"uid":"u"})", kStranger), Calls{"session 1"});
  EXPECT_EQ(Json(R"({"act":1,"cmd":4})", kStranger), Calls{"session 4"});
  EXPECT_EQ(Json(R"({"act":1,"cmd":5})", kStranger), Calls{refused});
  EXPECT_EQ(Json(R"({"act":1,"cmd":-1})", kStranger), Calls{refused});
  EXPECT_EQ(Json("not json", kStranger), Calls{refused});
  // A stranger's heartbeat byte is dropped without a word; other bytes get the same request.
  EXPECT_EQ(Bytes({0x00}, kStranger), Calls{});
  EXPECT_EQ(Bytes({0xC1}, kStranger), Calls{refused});
}

TEST_F(DispatchTest, NoLoggedInPhoneMeansNoPhoneAddress) {
  recorder_.connected = false;
  const std::string refused = std::string("not-connected ") + kPhone + " 10.0.0.1";
  EXPECT_EQ(Json(R"({"act":4,"cmd":3})"), Calls{refused});
  EXPECT_EQ(Json(R"({"act":1,"cmd":1})"), Calls{"session 1"});

  recorder_.phoneIp.clear();
  EXPECT_EQ(Bytes({0xC1}), Calls{refused});
  EXPECT_EQ(Bytes({0x00}), Calls{});
}

TEST_F(DispatchTest, ReturnValuesTellARefusal) {
  EXPECT_EQ(handler_.ProcessJsonPacket(ZLJsonPacket(Json::Value(), MakeJsonPacket("{}", kStranger))), -1);
  EXPECT_EQ(handler_.ProcessBytePacket(MakePacket({0, 0xC1}, kStranger)), -1);
  EXPECT_EQ(handler_.ProcessBytePacket(MakePacket({0, 0xC1}, kPhone)), 0);
  EXPECT_EQ(handler_.ProcessPacket(MakePacket({2, 0xC1}, kPhone)), 0);
}

TEST_F(DispatchTest, UnboundTargetsDropTheCommand) {
  ZLProtocolHandler bare{ProtocolTargets{}};
  EXPECT_EQ(bare.ProcessPacket(MakeJsonPacket(R"({"act":4,"cmd":3})", kPhone)), 0);
  EXPECT_EQ(bare.ProcessPacket(MakePacket({0, 0xC1}, kPhone)), 0);
}

TEST_F(DispatchTest, ReplacedTargetsTakeTheNextCommand) {
  RecordingTargets other;
  handler_.ReplaceTargets(other.Make());
  handler_.ProcessPacket(MakeJsonPacket(R"({"act":4,"cmd":3})", kPhone));
  EXPECT_TRUE(recorder_.calls.empty());
  EXPECT_EQ(other.calls, (Calls{"slideShow 3", "beat"}));
}

TEST_F(DispatchTest, ReceiveLogsHidePasswordsAndShowLongBytePacketsInPart) {
  LogCapture log;
  Json(R"({"act":1,"cmd":1,"password":"hunter2"})", kStranger);
  EXPECT_FALSE(log.Contains("hunter2"));
  EXPECT_TRUE(log.Contains("Receive Json Packet from 10.0.0.9"));
  const Calls calls = Bytes(std::vector<uint8_t>(300, 0xC1));
  EXPECT_EQ(calls, Calls{"presenterBytes C1"});
  EXPECT_TRUE(log.Contains("... (300 bytes)"));
}

TEST_F(DispatchTest, ReceiveLogsHideTypedText) {
  LogCapture log;
  Json(R"({"act":2,"cmd":1,"string":"s3cr3t-typed"})", kPhone);
  Bytes({0xB1, 0x5A, 0x5B});
  EXPECT_FALSE(log.Contains("s3cr3t-typed"));
  EXPECT_TRUE(log.Contains("(12 bytes)"));
  EXPECT_TRUE(log.Contains("B1 ... (3 bytes)"));
  EXPECT_FALSE(log.Contains("5A"));
}

TEST_F(DispatchTest, StrangersPacketsAreLoggedShortAndAtABoundedRate) {
  LogCapture log;
  const std::string big = R"({"act":4,"cmd":3,"pad":")" + std::string(1300, 'x') + "\\n\\n\"}";
  for (int i = 0; i < 500; ++i) {
    Json(big, kStranger);
    Bytes(std::vector<uint8_t>(1400, 0xC1), kStranger);
  }
  std::size_t stranger = 0;
  for (const std::string& line : log.Lines()) {
    if (line.find("10.0.0.9") != std::string::npos || line.find("disconnect") != std::string::npos) {
      ++stranger;
      EXPECT_LT(line.size(), 400u) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
  }
  EXPECT_GT(stranger, 0u);
  EXPECT_LE(stranger, 4u * StrangerPacketLog::kLinesPerSecond) << "2000 lines would have been written";

  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  Json(R"({"act":1,"cmd":0})", kStranger);
  EXPECT_TRUE(log.Contains("lines about strangers' packets left out"));

  // The logged-in phone's packets are still logged whole.
  Json(big, kPhone);
  EXPECT_TRUE(log.Contains(std::string(1300, 'x')));
}

TEST(StrangerPacketLogTest, ShortensToOnePrintableLine) {
  const struct {
    std::string text;
    std::size_t limit;
    std::string shown;
  } cases[] = {
      {"{\"act\":1}", 96, "{\"act\":1}"},
      {"a\nb\r\tc", 96, "a.b..c"},
      {"\xE5\xAF\x86\x01", 96, "...."},
      {std::string(100, 'z'), 10, std::string(10, 'z') + "... (100 characters)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrangerPacketLog::Shorten(c.text, c.limit), c.shown);
  }
}

// Random and mutated packets, from the phone and from strangers: nothing may crash, and a valid
// command afterwards is still carried out.
TEST_F(DispatchTest, RandomPacketsAreHarmless) {
  std::mt19937 random(12345);
  const std::vector<std::string> seeds = {R"({"act":10,"cmd":21,"center_x":1})", R"({"act":4,"cmd":10})",
                                          R"({"act":1,"cmd":1,"password":"x"})", "[[[[", "{\"act\":1e999}"};
  for (int i = 0; i < 3000; ++i) {
    std::vector<uint8_t> bytes;
    if (i % 3 == 0) {
      const std::string& seed = seeds[i % seeds.size()];
      bytes.push_back(1);
      bytes.insert(bytes.end(), seed.begin(), seed.end());
      bytes[1 + random() % seed.size()] = static_cast<uint8_t>(random());
    } else {
      bytes.resize(random() % 40);
      for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(random());
      }
      if (!bytes.empty()) {
        bytes[0] = static_cast<uint8_t>(random() % 3);
      }
    }
    handler_.ProcessPacket(MakePacket(bytes, i % 2 ? kPhone : kStranger));
  }
  EXPECT_EQ(Json(R"({"act":4,"cmd":3})"), (Calls{"slideShow 3", "beat"}));
}

}  // namespace
