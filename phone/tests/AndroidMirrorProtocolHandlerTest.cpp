// The Android mirror's act 14 handler: the stream port it opens and closes, the display it starts and
// what the phone hears back, also when it was handed no display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include "phone/features/netmgr/AndroidMirrorProtocolHandler.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "phone/tests/LoopbackPeer.h"
#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "phone/tests/UnboundFeature.h"

namespace {

constexpr const char* kPhone = "10.0.0.2";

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
  handler_.HandleJsonPacket(MakeJsonCommand(R"({"act":14,"cmd":1})", "10.0.0.7"));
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

  handler_.HandleJsonPacket(MakeJsonCommand(R"({"act":14,"cmd":1})", "10.0.0.7"));  // already running
  EXPECT_EQ(display_.starts, 1);
  EXPECT_TRUE(phone_.Take().empty());

  display_.close();  // the user closed the video window
  sent = phone_.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].how, "async");
  EXPECT_EQ(sent[0].json["cmd"].asInt(), 102);
  EXPECT_TRUE(handler_.IsRunning());

  handler_.HandleJsonPacket(MakeJsonCommand(R"({"act":14,"cmd":2})", "10.0.0.7"));
  EXPECT_FALSE(handler_.IsRunning());
  EXPECT_EQ(display_.quits, 1);
  EXPECT_EQ(ZLNetworkManager::GetInstance()->VideoStreamPort(), 0);
  EXPECT_EQ(loopback::ConnectTcp(port), -1);
  handler_.HandleJsonPacket(MakeJsonCommand(R"({"act":14,"cmd":2})", "10.0.0.7"));  // stopped: nothing
  EXPECT_EQ(display_.quits, 1);
}

TEST_F(AndroidMirrorTest, ADisplayThatCannotStartClosesThePortAgainAndTellsThePhoneNothing) {
  display_.startResult = false;
  handler_.HandleJsonPacket(MakeJsonCommand(R"({"act":14,"cmd":1})", kPhone));
  EXPECT_FALSE(handler_.IsRunning());
  EXPECT_EQ(ZLNetworkManager::GetInstance()->VideoStreamPort(), 0);
  EXPECT_TRUE(phone_.Take().empty());
}

TEST(UnboundAndroidMirrorTest, HandedNoDisplayItOpensNoPortAndTellsThePhoneNothing) {
  RecordingPhone phone;
  AndroidMirrorProtocolHandler mirror(phone.Make(), 0);
  ExpectDroppedQuietly(mirror, phone, {{"mirror start", R"({"act":14,"cmd":1})", {}, "no video display was given"}});
  EXPECT_FALSE(mirror.IsRunning());
  EXPECT_EQ(ZLNetworkManager::GetInstance()->VideoStreamPort(), 0);
  EXPECT_TRUE(ZLNetworkManager::GetInstance()->WaitVideoStreamServerEnded(20000));
  mirror.OnPhoneGone();
  EXPECT_TRUE(phone.Take().empty());
}

}  // namespace
