#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/notify/Singleton.h"
#include "media/SDLMessageThread.h"
#include "media/X264Stream.h"
#include "media/ZLVideoDisplay.h"
#include "media/tests/VideoScreen.h"
#include "platform/hwinfo/DisplayAdapters.h"
#include "tests/support/TestRoot.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using corvane::test::VideoScreen;

// A 1920 x 1080 picture, red in its top half and blue below, each one unit of the phone's stream.
std::vector<std::vector<uint8_t>> RedOverBlueUnits(int count) {
  X264Stream stream;
  EXPECT_TRUE(stream.Open({4000, 4000, 4000}));
  std::vector<std::vector<uint8_t>> units;
  for (int n = 0; n < count; ++n) {
    x264_image_t& in = stream.Input();
    for (int y = 0; y < X264Stream::kHeight; ++y) {
      std::memset(in.plane[0] + y * in.i_stride[0], y < X264Stream::kHeight / 2 ? 81 : 41, X264Stream::kWidth);
    }
    for (int y = 0; y < X264Stream::kHeight / 2; ++y) {
      const bool red = y < X264Stream::kHeight / 4;
      std::memset(in.plane[1] + y * in.i_stride[1], red ? 90 : 240, X264Stream::kWidth / 2);
      std::memset(in.plane[2] + y * in.i_stride[2], red ? 240 : 110, X264Stream::kWidth / 2);
    }
    std::vector<uint8_t> unit;
    stream.Encode(n == 0, [&](const uint8_t* nal, int length) {
      unit.insert(unit.end(), nal, nal + length);
      return true;
    });
    units.push_back(std::move(unit));
  }
  return units;
}

class PhoneStreamPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    if (!VideoScreen::Installed()) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE(xvfb_.Start("1920x1200"));
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string root = corvane::test::TestRoot() + "/pci";
    std::filesystem::create_directories(root + "/0000:00:02.0");
    std::ofstream(root + "/0000:00:02.0/class") << "0x030000\n";
    std::ofstream(root + "/0000:00:02.0/vendor") << "0x8086\n";
    std::ofstream(root + "/0000:00:02.0/device") << "0x1111\n";
    platform::DisplayAdapters::SetDeviceRootForTesting(root);
  }

  void TearDown() override {
    platform::DisplayAdapters::SetDeviceRootForTesting("");
    Singleton<SDLMessageThread>::Instance()->Stop();
  }

  std::string Shot(const char* name) const {
    const char* folder = std::getenv("CORVANE_SCREENSHOT_DIR");
    return std::string(folder != nullptr ? folder : corvane::test::TestRoot()) + "/" + name + ".png";
  }

  corvane::test::XvfbDisplay xvfb_;
  VideoScreen screen_;
};

TEST_F(PhoneStreamPlayerTest, UnitsShowFittedOnBlackAndQuitClosesTheWindowAndRefusesUnits) {
  ZLVideoDisplay* player = Singleton<ZLVideoDisplay>::Instance();
  ASSERT_TRUE(player->Start());
  EXPECT_TRUE(player->Start()) << "a second start keeps the running stream";
  const auto units = RedOverBlueUnits(6);
  for (size_t k = 0; k < units.size(); ++k) {
    ASSERT_EQ(player->PushStreamPacket(units[k], k == 0), 1);
    if (k == 2) {
      EXPECT_EQ(player->PushStreamPacket({}, false), 1) << "an empty unit is dropped, the stream goes on";
      EXPECT_EQ(player->PushStreamPacket({0xFF, 0xF1, 0x00}, false), 1) << "bad audio is dropped";
    }
  }
  ASSERT_TRUE(screen_.WaitUntilSeen([&] { return screen_.At(960, 300).Red() && screen_.At(960, 59).Black(); }));
  screen_.Grab(Shot("phone_stream"));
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

}  // namespace
