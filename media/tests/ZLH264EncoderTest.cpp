#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "media/DelaySamples.h"
#include "media/FrameScaler.h"
#include "media/ZLCaptureManager.h"
#include "media/ZLH264Encoder.h"
#include "media/tests/StreamPhone.h"
#include "tests/support/TestRoot.h"
#include "tests/support/XvfbDisplay.h"

// Xlib after gtest: its macros clash with gtest's names.
#include <X11/Xlib.h>

namespace {

using corvane::test::StreamPhone;

TEST(DelaySamplesTest, SlowDelaysOfTheLast31SecondsAtLeast1Point5SecondsApart) {
  const struct {
    const char* name;
    std::vector<std::pair<int, int64_t>> delays;  // (delay, arrival ms)
    std::vector<std::pair<int, int64_t>> kept;
    bool slow;
  } cases[] = {
      {"fast delays change nothing", {{100, 0}, {120, 2000}, {50, 4000}}, {}, false},
      {"a newer sample replaces one less than 1.5 s older",
       {{100, 0}, {150, 0}, {200, 1000}},
       {{200, 1000}},
       false},
      {"three samples mean slow",
       {{100, 0}, {150, 0}, {200, 1000}, {130, 3000}, {140, 5000}},
       {{200, 1000}, {130, 3000}, {140, 5000}},
       true},
      {"exactly 1.5 s apart both stay", {{200, 0}, {200, 1500}}, {{200, 0}, {200, 1500}}, false},
      {"a sample 31 s old leaves at the next slow one", {{200, 0}, {300, 31000}}, {{300, 31000}}, false},
      {"a sample just under 31 s old stays", {{200, 0}, {300, 30999}}, {{200, 0}, {300, 30999}}, false},
      {"an old sample stays while only fast delays come", {{200, 0}, {100, 60000}}, {{200, 0}}, false},
  };
  for (const auto& c : cases) {
    DelaySamples samples;
    for (const auto& [delay, at] : c.delays) samples.Add(delay, at);
    const std::vector<std::pair<int, int64_t>> kept(samples.Samples().begin(), samples.Samples().end());
    EXPECT_EQ(kept, c.kept) << c.name;
    EXPECT_EQ(samples.IsNetworkSlow(), c.slow) << c.name;
  }
}

// The encoder running without pictures: open, so that bitrate changes reach x264.
class EncoderRatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    encoder_->SetNalSink([](const uint8_t*, int) {});
    ASSERT_EQ(encoder_->Start(), 0);
    ASSERT_TRUE(encoder_->IsOpen());
  }
  void TearDown() override { encoder_->WaitStopped(); }
  ZLH264Encoder* encoder_ = ZLH264Encoder::GetInstance();
};

TEST_F(EncoderRatesTest, RatesFollowTheBandwidthWithOneFormula) {
  EXPECT_EQ(encoder_->Bitrate(), 500);
  const X264Stream::Rates first = encoder_->CurrentRates();
  EXPECT_EQ((std::vector<int>{first.target, first.vbvMax, first.vbvBuffer}), (std::vector<int>{2400, 3200, 2400}));
  const struct {
    int bandwidth, target, vbvMax;
  } cases[] = {{1000, 4800, 6400}, {500, 2400, 3200}, {1, 4, 6}, {100000, 480000, 640000}};
  for (const auto& c : cases) {
    const int openings = encoder_->EncoderOpenings();
    encoder_->SetBitrate(c.bandwidth);
    const X264Stream::Rates rates = encoder_->CurrentRates();
    EXPECT_EQ(rates.target, c.target) << c.bandwidth;
    EXPECT_EQ(rates.vbvMax, c.vbvMax) << c.bandwidth;
    EXPECT_EQ(rates.vbvBuffer, 2400) << "the buffer stays, " << c.bandwidth;
    EXPECT_EQ(encoder_->EncoderOpenings(), openings + 1) << "not reopened, " << c.bandwidth;
  }
}

TEST_F(EncoderRatesTest, ReductionsLowerByAFifthToAtLeast256AndAtMostOnceAMinute) {
  const int64_t t = 1000000;
  const struct {
    const char* name;
    int bitrate;  // set before, 0: keep
    int64_t at;
    int expected;
    bool reopened;
  } steps[] = {
      {"300 becomes 256, not 240", 300, t, 256, true},
      {"within 60 s nothing happens", 0, t + 59, 256, false},
      {"256 stays 256 but reopens", 0, t + 60, 256, true},
      {"1000 becomes 800", 1000, t + 120, 800, true},
      {"and 640 a minute later", 0, t + 180, 640, true},
  };
  for (const auto& s : steps) {
    if (s.bitrate != 0) encoder_->SetBitrate(s.bitrate);
    const int openings = encoder_->EncoderOpenings();
    encoder_->ReduceBitrateAt(s.at);
    EXPECT_EQ(encoder_->Bitrate(), s.expected) << s.name;
    EXPECT_EQ(encoder_->EncoderOpenings(), openings + (s.reopened ? 1 : 0)) << s.name;
    if (s.reopened) {
      EXPECT_EQ(encoder_->CurrentRates().target, static_cast<int>(s.expected * 0.6 * 8)) << s.name;
      EXPECT_EQ(encoder_->CurrentRates().vbvMax, static_cast<int>(s.expected * 0.8 * 8)) << s.name;
    }
  }
}

TEST(EncoderStartTest, StartTwiceRunsOneThread) {
  ZLH264Encoder* encoder = ZLH264Encoder::GetInstance();
  encoder->SetNalSink([](const uint8_t*, int) {});
  const int threadsBefore = encoder->ThreadsStarted();
  EXPECT_EQ(encoder->Start(), 0);
  EXPECT_EQ(encoder->Start(), 0);
  EXPECT_EQ(encoder->ThreadsStarted(), threadsBefore + 1);
  encoder->WaitStopped();
  EXPECT_FALSE(encoder->IsOpen());
  encoder->ReduceBitrateAt(5000000);  // closed: B changes, x264 is not opened
  EXPECT_FALSE(encoder->IsOpen());
}

// The encoder fed by the capture of a private X server of an odd size.
class EncoderStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb_.Start("1366x768"));
    // A red screen; the connection stays open, as the server resets the screen when its last client leaves.
    painter_ = XOpenDisplay(nullptr);
    ASSERT_NE(painter_, nullptr);
    XSetWindowBackground(painter_, DefaultRootWindow(painter_), 0xFF0000);
    XClearWindow(painter_, DefaultRootWindow(painter_));
    XSync(painter_, False);
    encoder_->SetNalSink([this](const uint8_t* nal, int length) {
      std::lock_guard<std::mutex> lock(mutex_);
      nals_.emplace_back(nal, nal + length);
    });
  }
  // The encoder outlives the case: it stops, and its sink leaves this fixture.
  void TearDown() override {
    encoder_->WaitStopped();
    capture_->Stop();
    encoder_->SetNalSink({});
    if (painter_ != nullptr) XCloseDisplay(painter_);
  }
  std::vector<std::vector<uint8_t>> Nals() {
    std::lock_guard<std::mutex> lock(mutex_);
    return nals_;
  }
  static int Type(const std::vector<uint8_t>& nal) {
    const std::size_t header = nal.size() > 3 && nal[2] == 1 ? 3 : 4;
    return nal.size() > header ? nal[header] & 0x1F : -1;
  }
  static int Count(const std::vector<std::vector<uint8_t>>& nals, int type) {
    int count = 0;
    for (const auto& nal : nals) count += Type(nal) == type;
    return count;
  }

  corvane::test::XvfbDisplay xvfb_;
  Display* painter_ = nullptr;
  ZLH264Encoder* encoder_ = ZLH264Encoder::GetInstance();
  ZLCaptureManager* capture_ = ZLCaptureManager::GetInstance();
  std::mutex mutex_;
  std::vector<std::vector<uint8_t>> nals_;
};

TEST_F(EncoderStreamTest, AnOddScreenBecomesAMain1080pStreamStartingWithAKeyFrame) {
  ASSERT_EQ(capture_->Start(), 0);
  ASSERT_EQ(encoder_->Start(), 0);
  ASSERT_TRUE(StreamPhone::WaitFor([&] { return Count(Nals(), 5) >= 1 && Count(Nals(), 1) >= 3; }));
  const int keyFramesBefore = Count(Nals(), 5);
  encoder_->RequestKeyFrame();
  ASSERT_TRUE(StreamPhone::WaitFor([&] { return Count(Nals(), 5) > keyFramesBefore; })) << "no key frame on request";
  encoder_->WaitStopped();
  capture_->Stop();

  const std::vector<std::vector<uint8_t>> nals = Nals();
  ASSERT_GE(nals.size(), 3u);
  EXPECT_EQ(Type(nals[0]), 7) << "SPS first";
  EXPECT_EQ(Type(nals[1]), 8) << "then PPS";
  int firstSlice = 2;
  while (firstSlice < static_cast<int>(nals.size()) && Type(nals[firstSlice]) == 6) ++firstSlice;  // SEI
  EXPECT_EQ(Type(nals[firstSlice]), 5) << "then an IDR slice";
  EXPECT_EQ(Count(nals, 7), Count(nals, 5)) << "SPS before every key frame";

  const std::string path = corvane::test::TestRoot() + "/screen.h264";
  {
    std::ofstream out(path, std::ios::binary);
    for (const auto& nal : nals) out.write(reinterpret_cast<const char*>(nal.data()), nal.size());
  }
  const std::string command = "/usr/bin/ffprobe -v error -select_streams v:0 -show_entries "
                              "stream=codec_name,profile,width,height -of csv=p=0 " + path;
  FILE* probe = ::popen(command.c_str(), "r");
  ASSERT_NE(probe, nullptr);
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, probe) != nullptr;
  ::pclose(probe);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(line), "h264,Main,1920,1080\n");

  // The first picture decodes to the stream's red (BT.601, limited range) in the corners of its planes.
  FILE* decoder =
      ::popen(("/usr/bin/ffmpeg -v error -i " + path + " -frames:v 1 -f rawvideo -pix_fmt yuv420p -").c_str(), "r");
  ASSERT_NE(decoder, nullptr);
  std::vector<uint8_t> picture(FrameScaler::kPictureBytes);
  const std::size_t got = std::fread(picture.data(), 1, picture.size(), decoder);
  ::pclose(decoder);
  ASSERT_EQ(got, picture.size());
  const struct {
    std::size_t start;
    int width, height, red;
  } planes[] = {{0, X264Stream::kWidth, X264Stream::kHeight, 82},
                {FrameScaler::kLumaBytes, X264Stream::kWidth / 2, X264Stream::kHeight / 2, 90},
                {FrameScaler::kLumaBytes * 5 / 4, X264Stream::kWidth / 2, X264Stream::kHeight / 2, 240}};
  for (const auto& p : planes) {
    for (const int row : {0, p.height - 1}) {
      for (const int column : {0, p.width - 1}) {
        EXPECT_NEAR(picture[p.start + static_cast<std::size_t>(row) * p.width + column], p.red, 4)
            << "plane at " << p.start << ", row " << row << ", column " << column;
      }
    }
  }
}

}  // namespace
