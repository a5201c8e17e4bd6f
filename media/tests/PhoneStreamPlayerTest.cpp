#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/lang/ResourceBundle.h"
#include "core/notify/Singleton.h"
#include "media/SDLMessageThread.h"
#include "media/FrameScaler.h"
#include "media/X264Stream.h"
#include "media/ZLVideoDisplay.h"
#include "media/tests/VideoScreen.h"
#include "platform/hwinfo/DisplayAdapters.h"
#include "platform/msgbox/WarningBox.h"
#include "platform/net/CommandOutput.h"
#include "tests/support/FakeSysfs.h"
#include "tests/support/H264AccessUnits.h"
#include "tests/support/TestRoot.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using corvane::test::VideoScreen;

// A 1920 x 1080 picture, red in its top half and blue below, each one unit of the phone's stream.
std::vector<std::vector<uint8_t>> RedOverBlueUnits(int count) {
  X264Stream stream;
  EXPECT_TRUE(stream.Open({4000, 4000, 4000}));
  // Packed planes, each one half red over one half blue.
  std::vector<uint8_t> picture(FrameScaler::kPictureBytes);
  const std::size_t luma = FrameScaler::kLumaBytes;
  const std::size_t chroma = luma / 4;
  std::memset(picture.data(), 81, luma / 2);
  std::memset(picture.data() + luma / 2, 41, luma / 2);
  std::memset(picture.data() + luma, 90, chroma / 2);
  std::memset(picture.data() + luma + chroma / 2, 240, chroma / 2);
  std::memset(picture.data() + luma + chroma, 240, chroma / 2);
  std::memset(picture.data() + luma + chroma + chroma / 2, 110, chroma / 2);
  std::vector<std::vector<uint8_t>> units;
  for (int n = 0; n < count; ++n) {
    std::vector<uint8_t> unit;
    stream.Encode(FrameScaler::InputOf(picture.data()), n == 0, [&](const uint8_t* nal, int length) {
      unit.insert(unit.end(), nal, nal + length);
      return true;
    });
    units.push_back(std::move(unit));
  }
  return units;
}

constexpr char kFfmpeg[] = "/usr/bin/ffmpeg";

// The same picture in a pixel format of FFmpeg's libx264, 15 a second; one access unit (from its
// delimiter on) per picture.
std::vector<std::vector<uint8_t>> FfmpegRedOverBlueUnits(const char* pixelFormat, int count) {
  const std::string path = corvane::test::TestRoot() + "/red_over_blue_" + pixelFormat + ".h264";
  const std::string half = ":s=" + std::to_string(X264Stream::kWidth) + "x" + std::to_string(X264Stream::kHeight / 2);
  std::string output;
  const int exit = platform::CommandOutput::Run(
      kFfmpeg,
      {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=red" + half + ":r=15", "-f", "lavfi",
       "-i", "color=c=blue" + half + ":r=15", "-filter_complex", "vstack", "-frames:v", std::to_string(count), "-c:v",
       "libx264", "-x264-params", "aud=1", "-bf", "0", "-pix_fmt", pixelFormat, "-f", "h264", path},
      4096, 60000, output);
  EXPECT_EQ(exit, 0) << output;
  return corvane::test::H264AccessUnits(path);
}

class PhoneStreamPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    if (!VideoScreen::Installed()) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE(xvfb_.Start("1920x1200"));
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  void TearDown() override { Singleton<SDLMessageThread>::Instance()->Stop(); }

  std::string Shot(const char* name) const {
    const char* folder = std::getenv("CORVANE_SCREENSHOT_DIR");
    return std::string(folder != nullptr ? folder : corvane::test::TestRoot()) + "/" + name + ".png";
  }

  corvane::test::XvfbDisplay xvfb_;
  VideoScreen screen_;
};

struct PictureFormat {
  const char* name;
  const char* pixelFormat;  // as FFmpeg names it; null for our own encoder's 4:2:0
};

class PhoneStreamPictureTest : public PhoneStreamPlayerTest, public ::testing::WithParamInterface<PictureFormat> {};

// The Xvfb screen draws, so the player starts without any DRM device.
TEST_P(PhoneStreamPictureTest, UnitsShowFittedOnBlackAndQuitClosesTheWindowAndRefusesUnits) {
  const PictureFormat& format = GetParam();
  if (format.pixelFormat != nullptr && ::access(kFfmpeg, X_OK) != 0) GTEST_SKIP() << "ffmpeg is not installed";
  const auto units =
      format.pixelFormat == nullptr ? RedOverBlueUnits(6) : FfmpegRedOverBlueUnits(format.pixelFormat, 6);
  ASSERT_EQ(units.size(), 6u);
  ZLVideoDisplay* player = Singleton<ZLVideoDisplay>::Instance();
  ASSERT_TRUE(player->Start());
  EXPECT_TRUE(player->Start()) << "a second start keeps the running stream";
  for (size_t k = 0; k < units.size(); ++k) {
    ASSERT_EQ(player->PushStreamPacket(units[k], k == 0), 1);
    if (k == 2) {
      EXPECT_EQ(player->PushStreamPacket({}, false), 1) << "an empty unit is dropped, the stream goes on";
      EXPECT_EQ(player->PushStreamPacket({0xFF, 0xF1, 0x00}, false), 1) << "bad audio is dropped";
    }
  }
  ASSERT_TRUE(screen_.WaitUntilSeen([&] { return screen_.At(960, 300).Red() && screen_.At(960, 59).Black(); }));
  screen_.Grab(Shot((std::string("phone_stream_") + format.name).c_str()));
  for (int x : {300, 960, 1900}) {
    EXPECT_TRUE(screen_.At(x, 0).Black()) << x;
    EXPECT_TRUE(screen_.At(x, 59).Black()) << x;
    EXPECT_TRUE(screen_.At(x, 70).Red()) << x;
    const auto blue = screen_.At(x, 900);
    EXPECT_TRUE(blue.b > 180 && blue.r < 80 && blue.g < 80) << x << ": " << blue.r << "," << blue.g << "," << blue.b;
  }

  player->quit();
  player->quit();
  EXPECT_FALSE(player->IsRunning());
  EXPECT_EQ(player->PushStreamPacket(units[1], false), 0) << "a stopped player ends the stream";
  EXPECT_TRUE(VideoScreen::Windows("Corvane_VideoShow", true).empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, PhoneStreamPictureTest,
                         ::testing::Values(PictureFormat{"yuv420p", nullptr}, PictureFormat{"yuv422p", "yuv422p"},
                                           PictureFormat{"yuv420p10le", "yuv420p10le"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An X server of 8 bits a pixel leaves SDL no renderer; no DRM device has a driver either.
TEST(PhoneStreamPlayerWarningTest, OnADisplayThatCannotDrawThePlayerWarnsAndStaysStopped) {
  if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  corvane::test::XvfbDisplay xvfb;
  ASSERT_TRUE(xvfb.Start("640x480", 8));
  corvane::test::FakeSysfs sysfs;
  platform::DisplayAdapters::SetSysfsRootForTesting(sysfs.Root());
  std::vector<std::wstring> shown;
  platform::SetWarningBoxPresenter([&](const std::wstring& text, const std::wstring&) { shown.push_back(text); });

  ZLVideoDisplay* player = Singleton<ZLVideoDisplay>::Instance();
  EXPECT_FALSE(player->Start());
  EXPECT_FALSE(player->IsRunning());
  platform::SetWarningBoxPresenter(nullptr);
  platform::DisplayAdapters::SetSysfsRootForTesting("");
  Singleton<SDLMessageThread>::Instance()->Stop();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], ResourceBundle::Instance()->getStringWithKey(L"no_install_video_driver"));
}

}  // namespace
