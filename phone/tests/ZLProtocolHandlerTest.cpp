#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "companions/whiteboard/VNRemoteProtocolHandler.h"
#include "media/AirPlayProtocolHandler.h"
#include "media/ZLMirrorActionProcessor.h"
#include "media/ZLRecorderActionProcessor.h"
#include "phone/features/fileaction/ZLFileActionProcessor.h"
#include "phone/features/filetransfer/FileTransferProtocolHandler.h"
#include "phone/features/input/InputProtocolHandler.h"
#include "phone/features/netmgr/AndroidMirrorProtocolHandler.h"
#include "phone/features/vnslide/VNSlideProtocolHandler.h"
#include "phone/link/client/ClientProtocolHandler.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/dispatch/StrangerPacketLog.h"
#include "phone/link/dispatch/ZLProtocolHandler.h"
#include "phone/tests/RecordingFeature.h"
#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "picture/show/ZLPictureShowHandler.h"
#include "picture/viewer/PictureViewerProtocolHandler.h"
#include "presenter/annotation/AnnotationProtocolHandler.h"
#include "presenter/overlays/LaserPenController.h"
#include "presenter/overlays/MaskWindowController.h"
#include "presenter/overlays/ScreenMagnifier.h"
#include "presenter/overlays/ZLSpotlightHandler.h"
#include "presenter/slideshow/ZLPresenterActionProcessor.h"
#include "tests/support/LogCapture.h"

using corvane::test::LogCapture;

namespace {

using Calls = std::vector<std::string>;

const char kPhone[] = "10.0.0.2";
const char kStranger[] = "10.0.0.9";

// Recording features that take what the program's features take, by the names they go by here.
std::vector<std::unique_ptr<RecordingFeature>> ProgramLikeFeatures(Calls& calls) {
  const std::vector<std::pair<const char*, PhoneFeature::Claims>> claims = {
      {"session", ClientProtocolHandler().Takes()},
      {"input", InputProtocolHandler().Takes()},
      {"screenMirror", ZLMirrorActionProcessor().Takes()},
      {"slideShow", ZLPresenterActionProcessor::Instance()->Takes()},
      {"whiteboardSlide", VNSlideProtocolHandler().Takes()},
      {"fileAction", ZLFileActionProcessor::GetInstance()->Takes()},
      {"annotation", AnnotationProtocolHandler().Takes()},
      {"recorder", ZLRecorderActionProcessor().Takes()},
      {"spotlight", ZLSpotlightHandler().Takes()},
      {"pictureShow", ZLPictureShowHandler().Takes()},
      {"laser", LaserPenController().Takes()},
      {"magnifier", ScreenMagnifier().Takes()},
      {"mask", MaskWindowController().Takes()},
      {"pictureViewer", PictureViewerProtocolHandler().Takes()},
      {"fileTransfer", FileTransferProtocolHandler::GetInstance()->Takes()},
      {"airPlay", AirPlayProtocolHandler().Takes()},
      {"androidMirror", AndroidMirrorProtocolHandler().Takes()},
      {"whiteboardRemote", VNRemoteProtocolHandler().Takes()},
  };
  std::vector<std::unique_ptr<RecordingFeature>> features;
  for (const auto& [name, claim] : claims) {
    features.push_back(std::make_unique<RecordingFeature>(name, claim, calls));
  }
  return features;
}

class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() : features_(ProgramLikeFeatures(calls_)), registry_(phone_), handler_(registry_) {
    phone_.notes = &calls_;
    for (const auto& feature : features_) {
      EXPECT_TRUE(registry_.Register(*feature, 0)) << feature->Name();
    }
  }

  Calls Json(const std::string& text, const std::string& peer = kPhone, uint64_t connection = kTestConnection) {
    calls_.clear();
    handler_.ProcessPacket(MakeJsonPacket(text, peer, connection));
    return calls_;
  }
  Calls Bytes(const std::vector<uint8_t>& payload, const std::string& peer = kPhone) {
    calls_.clear();
    std::vector<uint8_t> bytes{0};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    handler_.ProcessPacket(MakePacket(bytes, peer));
    return calls_;
  }

  Calls calls_;
  RecordingPhone phone_;
  std::vector<std::unique_ptr<RecordingFeature>> features_;
  PhoneFeatureRegistry registry_;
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
      {R"({"act":10,"cmd":0,"cursor":3})", {"laser 0", "beat"}},
      {R"({"act":10,"cmd":1,"cursor":2})", {"laser 1", "beat"}},
      {R"({"act":10,"cmd":2})", {"laser 2", "beat"}},
      {R"({"act":10,"cmd":10})", {"spotlight 10", "beat"}},
      {R"({"act":10,"cmd":11})", {"spotlight 11", "beat"}},
      {R"({"act":10,"cmd":20,"ratio":3.5})", {"magnifier 20", "beat"}},
      {R"({"act":10,"cmd":21,"center_x":100,"center_y":200,"times":1.5})", {"magnifier 21", "beat"}},
      {R"({"act":10,"cmd":22})", {"magnifier 22", "beat"}},
      {R"({"act":10,"cmd":23,"status":true})", {"mask 23", "beat"}},
      {R"({"act":10,"cmd":99})", {"beat"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Json(c.json), c.calls) << c.json;
  }
}

TEST_F(DispatchTest, TheLaserPenCommandIsLoggedWithItsCursor) {
  LogCapture log;
  Json(R"({"act":10,"cmd":0,"cursor":3})");
  EXPECT_TRUE(log.Contains("LaserPointerHandler type=0"));
  EXPECT_TRUE(log.Contains("LaserPointerHandler CursorPos=3"));
}

TEST_F(DispatchTest, ByteRoutesByTheHighFourBits) {
  struct Case {
    std::vector<uint8_t> payload;
    Calls calls;
  };
  const std::vector<Case> cases = {
      {{0x00}, {"session 00"}},
      {{0x0F}, {"session 0F"}},
      {{0x10}, {}},
      {{0x8F}, {}},
      {{0x90, 0, 1, 0, 2}, {"input 90"}},
      {{0xBF}, {"input BF"}},
      {{0xC1}, {"slideShow C1"}},
      {{0xD1}, {"annotation D1"}},
      {{0xEF}, {"annotation EF"}},
      {{0xF1, 0x00, 0x01, 0x00, 0x02}, {"pictureShow F1"}},
      {{0xF2, 0x00, 0x10, 0x00, 0x20}, {"pictureShow F2"}},
      {{0xF3, 0xFF, 0xFF, 0x80, 0x00}, {"pictureShow F3"}},
      {{0xF4}, {"pictureViewer F4"}},
      {{0xF9}, {"pictureViewer F9"}},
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
  phone_.connected = false;
  const std::string refused = std::string("not-connected ") + kPhone + " 10.0.0.1";
  EXPECT_EQ(Json(R"({"act":4,"cmd":3})"), Calls{refused});
  EXPECT_EQ(Json(R"({"act":1,"cmd":1})"), Calls{"session 1"});

  phone_.phoneIp.clear();
  EXPECT_EQ(Bytes({0xC1}), Calls{refused});
  EXPECT_EQ(Bytes({0x00}), Calls{});
}

TEST_F(DispatchTest, ReturnValuesTellARefusal) {
  EXPECT_EQ(handler_.ProcessJsonPacket(ZLJsonPacket(Json::Value(), MakeJsonPacket("{}", kStranger))), -1);
  EXPECT_EQ(handler_.ProcessBytePacket(MakePacket({0, 0xC1}, kStranger)), -1);
  EXPECT_EQ(handler_.ProcessBytePacket(MakePacket({0, 0xC1}, kPhone)), 0);
  EXPECT_EQ(handler_.ProcessPacket(MakePacket({2, 0xC1}, kPhone)), 0);
}

TEST(DispatchWithoutFeaturesTest, ACommandNobodyTakesIsDroppedWithALogLine) {
  RecordingPhone phone;
  PhoneFeatureRegistry registry(phone);
  ZLProtocolHandler bare(registry);
  LogCapture log;
  EXPECT_EQ(bare.ProcessPacket(MakeJsonPacket(R"({"act":4,"cmd":3})", kPhone)), 0);
  EXPECT_EQ(bare.ProcessPacket(MakePacket({0, 0xC1}, kPhone)), 0);
  EXPECT_TRUE(log.Contains("no handler bound for act 4 cmd 3"));
  EXPECT_TRUE(log.Contains("no handler bound for byte command 193"));
}

TEST_F(DispatchTest, ReceiveLogsHidePasswordsAndShowLongBytePacketsInPart) {
  LogCapture log;
  Json(R"({"act":1,"cmd":1,"password":"hunter2"})", kStranger);
  EXPECT_FALSE(log.Contains("hunter2"));
  EXPECT_TRUE(log.Contains("Receive Json Packet from 10.0.0.9"));
  const Calls calls = Bytes(std::vector<uint8_t>(300, 0xC1));
  EXPECT_EQ(calls, Calls{"slideShow C1"});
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

  // The logged-in phone's packets are logged with more of their text, on one line.
  Json(big, kPhone);
  EXPECT_TRUE(log.Contains(std::string(400, 'x')));
  EXPECT_FALSE(log.Contains(std::string(1300, 'x')));
  EXPECT_TRUE(log.Contains("... (1330 characters)"));
}

// The phone's JSON commands, over TCP and in datagrams (which anyone may send with its address on
// them), come as fast as the link takes them: a line a second each way, with the count left out,
// one line each, cut short. Lines per elapsed second, not a time limit.
TEST_F(DispatchTest, ThePhonesJsonCommandsAreLoggedOnceASecondEachWayWithACount) {
  const std::string command = R"({"act":16,"cmd":1,"pad":")" + std::string(2000, 'y') + R"("})";
  LogCapture log;
  const auto start = std::chrono::steady_clock::now();
  long sent = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2500)) {
    Json(command, kPhone, sent % 2 == 0 ? kTestConnection : CommandPacket::kDatagram);
    ++sent;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long overTcp = 0;
  long datagrams = 0;
  bool counted = false;
  for (const std::string& line : log.Lines()) {
    if (line.find("Receive Json Packet") == std::string::npos) {
      continue;
    }
    (line.find("(datagram)") != std::string::npos ? datagrams : overTcp) += 1;
    EXPECT_LT(line.size(), 800u);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    counted = counted || line.find(" JSON commands left out before)") != std::string::npos;
  }
  const long bound = static_cast<long>(seconds) + 1;
  EXPECT_GT(sent, 20 * bound) << "no flood: " << sent << " packets in " << seconds << " s";
  EXPECT_GE(overTcp, 1);
  EXPECT_LE(overTcp, bound) << sent << " packets in " << seconds << " s";
  EXPECT_GE(datagrams, 1);
  EXPECT_LE(datagrams, bound) << sent << " packets in " << seconds << " s";
  EXPECT_TRUE(counted) << "no line told how many were left out";
}

// The phone floods the link with the byte streams that a laser pen, a spotlight and its scale, the
// annotation pen and the picture-show pen send, mixed with bytes nobody takes and empty byte
// commands. However many arrive, the log gets at most a line a second of each kind, with the count
// of those left out: lines per elapsed second, not a time limit.
TEST_F(DispatchTest, ThePhonesHeartbeatsKeepTheSessionWithoutALogLine) {
  LogCapture log;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Bytes({CommandPacket::kHeartbeat}), Calls{"session 00"});  // the session feature keeps the beat
  }
  Bytes({0xC2, 0x12, 0x34, 0x56, 0x78});  // a laser pen move: the first byte command logged
  std::vector<std::string> received;
  for (const std::string& line : log.Lines()) {
    if (line.find("Receive ") != std::string::npos) {
      received.push_back(line);
    }
  }
  ASSERT_EQ(received.size(), 1u);
  EXPECT_NE(received[0].find("Receive C2 12 34 56 78"), std::string::npos) << received[0];
}

TEST_F(DispatchTest, ThePhonesByteStreamsAreLoggedOnceASecondWithACount) {
  const std::vector<std::vector<uint8_t>> streams = {
      {0xC2, 0x12, 0x34, 0x56, 0x78},  // laser pen move
      {0xC8, 0x00, 0x10, 0xFF, 0xF0},  // spotlight move
      {0xC9, 0x3F, 0x80, 0x00, 0x00},  // spotlight scale
      {0xD1, 0x01, 0x02, 0x03, 0x04},  // annotation pen
      {0xF2, 0x01, 0x02, 0x03, 0x04},  // picture-show pen
      {0xF0, 0x01},                    // a first byte nobody takes
      {},                              // no command byte at all
  };
  LogCapture log;
  const auto start = std::chrono::steady_clock::now();
  const auto flood = std::chrono::milliseconds(2500);
  long sent = 0;
  while (std::chrono::steady_clock::now() - start < flood) {
    Bytes(streams[static_cast<std::size_t>(sent) % streams.size()]);
    ++sent;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long received = 0;
  long dropped = 0;
  bool counted = false;
  for (const std::string& line : log.Lines()) {
    received += line.find("Receive ") != std::string::npos && line.find("Receive Json") == std::string::npos;
    dropped += line.find("no handler bound for byte command") != std::string::npos ||
               line.find("without a command byte") != std::string::npos;
    counted = counted || line.find(" byte commands left out before)") != std::string::npos;
  }
  // A line in each second begun.
  const long bound = static_cast<long>(seconds) + 1;
  EXPECT_GT(sent, 20 * bound) << "no flood: " << sent << " packets in " << seconds << " s";
  EXPECT_GE(received, 1);
  EXPECT_LE(received, bound) << sent << " packets in " << seconds << " s";
  EXPECT_GE(dropped, 1);
  EXPECT_LE(dropped, bound) << sent << " packets in " << seconds << " s";
  EXPECT_TRUE(counted) << "no line told how many were left out";
}

// A login padded with blanks to `length` bytes of text.
std::string LoginOfLength(std::size_t length) {
  std::string text = R"({"act":1,"cmd":1,"uid":"u","name":"王老师的手机","password":"hunter2"})";
  text.insert(text.size() - 1, length - text.size(), ' ');
  return text;
}

TEST_F(DispatchTest, AStrangersTextLongerThanAnyLoginIsDroppedUnparsed) {
  const std::size_t limit = ZLProtocolHandler::kStrangerTextLimit;
  const struct {
    std::size_t length;
    const char* peer;
    Calls calls;
  } cases[] = {
      {limit, kStranger, {"session 1"}},
      {limit + 1, kStranger, {}},  // no reply either: nothing of it was read
      {60000, kStranger, {}},
      {60000, kPhone, {"session 1"}},  // the logged-in phone's are read whatever their length
  };
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(Json(LoginOfLength(c.length), c.peer), c.calls) << c.length << " from " << c.peer;
    const bool dropped = c.calls.empty();
    EXPECT_EQ(log.Contains("Receive Json Packet"), !dropped) << c.length << " from " << c.peer;
    EXPECT_EQ(log.Contains("dropped a text of " + std::to_string(c.length) + " bytes from " + c.peer + " unparsed"),
              dropped);
    EXPECT_FALSE(log.Contains("hunter2"));
  }
}

// The lane, and whether the packet counts as the phone's heartbeat as it comes in (the worker may be
// held by a slow command for longer than the silence that lets a phone go).
TEST_F(DispatchTest, TheFrameAloneTellsTheLane) {
  const auto entry = [](const std::string& peer, std::vector<uint8_t> bytes) {
    ReceivedPacket made;
    made.peerIp = Ipv4Address::Parse(peer).value();
    made.length = static_cast<int32_t>(bytes.size());
    made.data.reset(new uint8_t[bytes.size() + 1]);
    std::copy(bytes.begin(), bytes.end(), made.data.get());
    return made;
  };
  const std::size_t limit = ZLProtocolHandler::kStrangerTextLimit;
  const std::vector<uint8_t> longText(limit + 2, 1);  // the type byte of a JSON command, and no JSON at all
  const std::vector<uint8_t> longBytes(limit + 2, 0);
  const struct {
    const char* name;
    bool loggedIn;
    ReceivedPacket packet;
    PacketLane lane;
    bool beat;
  } cases[] = {
      {"the phone's long text", true, entry(kPhone, longText), PacketLane::kPhone, false},
      {"the phone's heartbeat", true, entry(kPhone, {0, 0x00}), PacketLane::kPhone, true},
      {"the phone's other byte command", true, entry(kPhone, {0, 0xC1, 0x40}), PacketLane::kPhone, false},
      {"the phone's empty byte command", true, entry(kPhone, {0}), PacketLane::kPhone, false},
      {"a stranger's heartbeat", true, entry(kStranger, {0, 0x00}), PacketLane::kOthers, false},
      {"a stranger's login", true, entry(kStranger, {1, '{', '}'}), PacketLane::kOthers, false},
      {"a stranger's long text", true, entry(kStranger, longText), PacketLane::kDropped, false},
      {"a text at the limit", true, entry(kStranger, std::vector<uint8_t>(limit + 1, 1)), PacketLane::kOthers, false},
      {"a stranger's long byte command", true, entry(kStranger, longBytes), PacketLane::kOthers, false},
      {"a stranger's empty frame", true, entry(kStranger, {}), PacketLane::kOthers, false},
      {"the phone's address after its logout", false, entry(kPhone, longText), PacketLane::kDropped, false},
      {"the phone's heartbeat after its logout", false, entry(kPhone, {0, 0x00}), PacketLane::kOthers, false},
  };
  for (const auto& c : cases) {
    phone_.connected = c.loggedIn;
    calls_.clear();
    EXPECT_EQ(handler_.Sort(c.packet), c.lane) << c.name;
    EXPECT_EQ(calls_, c.beat ? Calls{"beat"} : Calls{}) << c.name;
  }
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
