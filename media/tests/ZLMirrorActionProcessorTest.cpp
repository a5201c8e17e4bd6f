#include <gtest/gtest.h>

#include <json/json.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/notify/NotificationCenter.h"
#include "core/notify/NotificationNames.h"
#include "media/ZLCaptureManager.h"
#include "media/ZLH264Encoder.h"
#include "media/ZLMirrorActionProcessor.h"
#include "media/tests/StreamPhone.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using corvane::test::StreamPhone;

struct ProbeCall {
  int blocks;
  std::string phone;
  uint16_t port;
  std::string local;
};

class MirrorActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    processor_.UsePhone(phone_);
    processor_.SetProbeSender([this](int blocks, Ipv4Address ip, uint16_t port, Ipv4Address local) {
      std::unique_lock<std::mutex> lock(mutex_);
      probes_.push_back({blocks, ip.ToString(), port, local.ToString()});
      released_.wait_for(lock, std::chrono::seconds(20), [this] { return !holdProbe_; });
      return 0;
    });
    processor_.SetAnnotationStopper([this] { ++annotationStops_; });
  }
  void TearDown() override {
    Release();
    processor_.WaitProbeEnded();
  }

  void Send(const std::string& json, const std::string& peer = "127.0.0.1") {
    processor_.OnJsonCommand(MakeJsonCommand(json, peer));
  }
  std::vector<ProbeCall> Probes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return probes_;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      holdProbe_ = false;
    }
    released_.notify_all();
  }

  RecordingPhone phone_;
  ZLMirrorActionProcessor processor_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool holdProbe_ = false;
  std::vector<ProbeCall> probes_;
  std::atomic<int> annotationStops_{0};
};

TEST_F(MirrorActionTest, PictureSizeIsAlways1920By1080AsTexts) {
  Send(R"({"act": 3, "cmd": 6})", "10.0.0.2");
  const auto sent = phone_.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].destination, "10.0.0.2");
  EXPECT_EQ(sent[0].local, "10.0.0.1");
  EXPECT_EQ(sent[0].json["act"], 3);
  EXPECT_EQ(sent[0].json["cmd"], 20);
  EXPECT_EQ(sent[0].json["width"], "1920");
  EXPECT_EQ(sent[0].json["height"], "1080");
}

TEST_F(MirrorActionTest, TheProbeGoesOnlyWhenAcceptIsExactlyTrueAndThePortIsAPort) {
  const struct {
    const char* json;
    int expectedPort;  // 0: no probe
  } cases[] = {
      {R"({"act": 3, "cmd": 23, "accept": "true", "port": "7995"})", 7995},
      {R"({"act": 3, "cmd": 23, "accept": "true", "port": 7996})", 7996},
      {R"({"act": 3, "cmd": 23, "accept": "TRUE", "port": "7995"})", 0},
      {R"({"act": 3, "cmd": 23, "accept": "false", "port": "7995"})", 0},
      {R"({"act": 3, "cmd": 23, "accept": true, "port": "7995"})", 0},
      {R"({"act": 3, "cmd": 23, "port": "7995"})", 0},
      {R"({"act": 3, "cmd": 23, "accept": "true", "port": "0"})", 0},
      {R"({"act": 3, "cmd": 23, "accept": "true", "port": "65536"})", 0},
      {R"({"act": 3, "cmd": 23, "accept": "true", "port": "-1"})", 0},
      {R"({"act": 3, "cmd": 23, "accept": "true", "port": "79a"})", 0},
      {R"({"act": 3, "cmd": 23, "accept": "true"})", 0},
  };
  for (const auto& c : cases) {
    const std::size_t before = Probes().size();
    Send(c.json, "10.0.0.2");
    processor_.WaitProbeEnded();
    const auto probes = Probes();
    if (c.expectedPort == 0) {
      EXPECT_EQ(probes.size(), before) << c.json;
      continue;
    }
    ASSERT_EQ(probes.size(), before + 1) << c.json;
    EXPECT_EQ(probes.back().blocks, 4096);
    EXPECT_EQ(probes.back().phone, "10.0.0.2");
    EXPECT_EQ(probes.back().port, c.expectedPort);
    EXPECT_EQ(probes.back().local, "10.0.0.1");
  }
}

TEST_F(MirrorActionTest, CommandsAreAnsweredWhileAProbeRunsAndASecondProbeIsDropped) {
  holdProbe_ = true;
  Send(R"({"act": 3, "cmd": 23, "accept": "true", "port": "7995"})");
  ASSERT_TRUE(StreamPhone::WaitFor([&] { return Probes().size() == 1; }));
  Send(R"({"act": 3, "cmd": 6})");
  EXPECT_EQ(phone_.Take().size(), 1u) << "a command waited for the probe";
  Send(R"({"act": 3, "cmd": 23, "accept": "true", "port": "7996"})");
  Release();
  processor_.WaitProbeEnded();
  EXPECT_EQ(Probes().size(), 1u);
  Send(R"({"act": 3, "cmd": 23, "accept": "true", "port": "7997"})");
  processor_.WaitProbeEnded();
  EXPECT_EQ(Probes().size(), 2u) << "a probe after the first one ended";
}

TEST_F(MirrorActionTest, BandwidthOutsideItsRangeIsIgnored) {
  ZLH264Encoder* encoder = ZLH264Encoder::GetInstance();
  const struct {
    const char* bandwidth;
    int expected;
  } cases[] = {{R"("1000")", 1000}, {R"("0")", 1000},      {R"("100001")", 1000}, {R"("-5")", 1000},
               {R"("12x")", 1000},  {R"("100000")", 100000}, {R"("1")", 1},       {"2000", 2000}};
  for (const auto& c : cases) {
    Send(std::string(R"({"act": 3, "cmd": 24, "bandwidth": )") + c.bandwidth + "}");
    EXPECT_EQ(encoder->Bitrate(), c.expected) << c.bandwidth;
  }
}

TEST_F(MirrorActionTest, DelayIsAnsweredAndOnlyDecimalTimestampsAreSampled) {
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  const struct {
    std::string timestamp;
    bool sampled;
  } cases[] = {
      {"\"" + std::to_string(now - 5000) + "\"", true},
      {"\"" + std::to_string(now - 150) + "x\"", false},
      {"\"\"", false},
      {"\"-150\"", false},
      {"\"99999999999999999999999\"", false},
  };
  const ZLH264Encoder* encoder = ZLH264Encoder::GetInstance();
  for (const auto& c : cases) {
    const std::size_t samples = encoder->Delays().Samples().size();
    const int64_t newest = samples == 0 ? -1 : encoder->Delays().Samples().back().second;
    Send(R"({"act": 3, "cmd": 25, "timestamp": )" + c.timestamp + "}");
    const auto sent = phone_.Take();
    ASSERT_EQ(sent.size(), 1u) << c.timestamp;
    EXPECT_EQ(sent[0].json["cmd"], 4);
    const std::string delay = sent[0].json["delay"].asString();
    ASSERT_FALSE(delay.empty());
    EXPECT_EQ(delay.find_first_not_of("-0123456789"), std::string::npos) << delay;
    if (c.sampled) {
      EXPECT_GE(std::stoll(delay), 5000);
      ASSERT_FALSE(encoder->Delays().Samples().empty());
      EXPECT_NE(encoder->Delays().Samples().back().second, newest) << c.timestamp;
    } else {
      EXPECT_EQ(encoder->Delays().Samples().size(), samples) << c.timestamp;
    }
  }
}

// Counts the mirror's start and stop notices.
class ModeCounter : public VXINotificationObserver {
 public:
  void OnNotification(const std::string& name, void* object) override {
    if (object == nullptr || std::string(static_cast<char*>(object)) != kMirrorAction) return;
    (name == ModeStartNotification ? starts : stops)++;
  }
  std::atomic<int> starts{0};
  std::atomic<int> stops{0};
};

TEST_F(MirrorActionTest, StartSendsTheScreenAndKeepsItAwakeUntilStop) {
  if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  corvane::test::XvfbDisplay xvfb;
  ASSERT_TRUE(xvfb.Start("800x600"));
  static ModeCounter modes;
  NotificationCenter::Instance()->AddObserver(ModeStartNotification, &modes);
  NotificationCenter::Instance()->AddObserver(ModeStopNotification, &modes);
  StreamPhone stream;
  processor_.SetStreamPort(stream.Port());
  const int captureThreads = ZLCaptureManager::GetInstance()->ThreadsStarted();
  const int encoderThreads = ZLH264Encoder::GetInstance()->ThreadsStarted();

  Send(R"({"act": 3, "cmd": 0})");
  EXPECT_TRUE(processor_.IsKeepingAwake());
  EXPECT_EQ(modes.starts, 1);
  ASSERT_TRUE(StreamPhone::WaitFor([&] {
    for (const auto& p : stream.Packets(0)) {
      if (!p.timestamp && StreamPhone::NalType(p) == 5) return true;
    }
    return false;
  })) << "no key frame reached the phone";
  const auto packets = stream.Packets(0);
  EXPECT_EQ(StreamPhone::NalType(packets[0]), 7);
  EXPECT_EQ(StreamPhone::NalType(packets[1]), 8);

  Send(R"({"act": 3, "cmd": 0})");  // again: one capture and one encoder thread, a new connection
  EXPECT_EQ(ZLCaptureManager::GetInstance()->ThreadsStarted(), captureThreads + 1);
  EXPECT_EQ(ZLH264Encoder::GetInstance()->ThreadsStarted(), encoderThreads + 1);
  ASSERT_TRUE(StreamPhone::WaitFor([&] { return stream.Closed(0) && stream.Connections() == 2; }));

  Send(R"({"act": 3, "cmd": 1})");
  EXPECT_FALSE(processor_.IsKeepingAwake());
  EXPECT_FALSE(ZLCaptureManager::GetInstance()->IsAlive());
  EXPECT_FALSE(ZLH264Encoder::GetInstance()->IsRunning());
  EXPECT_EQ(modes.stops, 1);
  EXPECT_EQ(annotationStops_, 1);
  EXPECT_FALSE(stream.Closed(1)) << "stopping closed the stream connection";
}

}  // namespace

namespace {

TEST(MirrorPhoneGoneTest, TheScreenMaySleepAgainWhenThePhoneIsGone) {
  if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  corvane::test::XvfbDisplay xvfb;
  ASSERT_TRUE(xvfb.Start("640x480"));
  static RecordingPhone phone;  // observers stay registered for the life of the process
  static ZLMirrorActionProcessor processor;
  processor.UsePhone(phone);
  NotificationCenter::Instance()->AddObserver(kAllClientsDisconnectedNotification, &processor);
  StreamPhone stream;
  processor.SetStreamPort(stream.Port());
  const CommandPacket start = MakeJsonPacket(R"({"act": 3, "cmd": 0})", "127.0.0.1");
  processor.OnJsonCommand(ZLJsonPacket(ZLJsonPacket::Parse(start.Payload(), start.Length()), start));
  ASSERT_TRUE(processor.IsKeepingAwake());

  NotificationCenter::Instance()->PostNotification(kClientDisconnectedNotification, nullptr);
  EXPECT_TRUE(processor.IsKeepingAwake());
  NotificationCenter::Instance()->PostNotification(kAllClientsDisconnectedNotification, nullptr);
  EXPECT_FALSE(processor.IsKeepingAwake());
  EXPECT_FALSE(ZLCaptureManager::GetInstance()->IsRunning());
  EXPECT_FALSE(ZLH264Encoder::GetInstance()->IsRunning());
}

}  // namespace
