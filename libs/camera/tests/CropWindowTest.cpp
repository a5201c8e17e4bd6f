#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "libs/camera/devices/CropWindow.h"

namespace {

// A 02 C3 answer: width, height, x, y big-endian, the scales, two bytes, enabled, one byte.
std::vector<uint8_t> CaptureAnswer(uint16_t width, uint16_t height, uint16_t x, uint16_t y, uint8_t scaleX,
                                   uint8_t scaleY, uint8_t enabled) {
  return {static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), static_cast<uint8_t>(height >> 8),
          static_cast<uint8_t>(height), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x),
          static_cast<uint8_t>(y >> 8), static_cast<uint8_t>(y), scaleX, scaleY, 0xEE, 0xEE, enabled, 0xEE};
}

struct CropCase {
  std::string name;
  std::vector<uint8_t> answer;
  bool still;
  bool enabled;
  uint32_t croppedWidth, croppedHeight;
};

TEST(CropWindowTest, AnswersGiveTheCroppedSize) {
  const CropCase cases[] = {
      {"capture window", CaptureAnswer(1920, 1080, 320, 120, 1, 1, 1), false, true, 1600, 960},
      {"capture window scaled up", CaptureAnswer(640, 480, 0, 0, 2, 2, 1), false, true, 1280, 960},
      {"still window: no offsets", {0x0A, 0x20, 0x07, 0x98, 1, 1, 0, 0, 1, 0}, true, true, 2592, 1944},
      {"disabled", CaptureAnswer(1920, 1080, 320, 120, 1, 1, 0), false, false, 1600, 960},
      {"an offset past the window", CaptureAnswer(1920, 1080, 1920, 0, 1, 1, 1), false, false, 0, 1080},
      {"a zero scale", CaptureAnswer(1920, 1080, 0, 0, 0, 1, 1), false, false, 0, 1080},
      {"a scale past the largest picture", CaptureAnswer(1920, 1080, 0, 0, 9, 1, 1), false, false, 17280, 1080},
      {"a short answer", {0x07, 0x80, 0x04}, false, false, 0, 0},
  };
  for (const CropCase& c : cases) {
    const CropWindow window = CropWindow::FromAnswer(c.answer.data(), c.answer.size(), c.still);
    EXPECT_EQ(window.enabled, c.enabled) << c.name;
    EXPECT_EQ(window.CroppedWidth(), c.croppedWidth) << c.name;
    EXPECT_EQ(window.CroppedHeight(), c.croppedHeight) << c.name;
  }
}

TEST(CropWindowTest, TheCroppedSizeStandsForTheWindowsFullSize) {
  const auto answer = CaptureAnswer(1920, 1080, 320, 120, 1, 1, 1);
  const CropWindow window = CropWindow::FromAnswer(answer.data(), answer.size(), false);
  EXPECT_TRUE(window.Covers(1920, 1080));
  EXPECT_FALSE(window.Covers(1600, 960));
  ResolutionRecord cropped{};
  cropped.width = 1600;
  cropped.height = 960;
  const ResolutionRecord camera = window.Uncropped(cropped);
  EXPECT_EQ(camera.width, 1920u);
  EXPECT_EQ(camera.height, 1080u);
  ResolutionRecord other{};
  other.width = 640;
  other.height = 480;
  EXPECT_EQ(window.Uncropped(other).width, 640u) << "a size the window does not crop to stays";
  const CropWindow off = CropWindow::FromAnswer(CaptureAnswer(1920, 1080, 320, 120, 1, 1, 0).data(), 14, false);
  EXPECT_FALSE(off.Covers(1920, 1080));
  EXPECT_EQ(off.Uncropped(cropped).width, 1600u) << "a disabled window crops nothing";
}

}  // namespace
