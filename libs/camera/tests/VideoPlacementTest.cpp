#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "libs/camera/display/VideoPlacement.h"

namespace {

DisplaySettings Mode(uint16_t mode, int32_t left = 0, int32_t top = 0, int32_t width = 0, int32_t height = 0) {
  return DisplaySettings{1, 0, left, top, width, height, 1, mode};
}

struct PlacementCase {
  std::string name;
  DisplaySettings settings;
  int32_t clientWidth, clientHeight, videoWidth, videoHeight;
  VideoPlacement::Rect expected;
};

TEST(VideoPlacementTest, EachModePlacesTheVideoInTheClientArea) {
  const PlacementCase cases[] = {
      {"fit, a wide video: bars above and below", Mode(0), 800, 800, 1920, 1080, {0, 175, 800, 450}},
      {"fit, a tall video: bars left and right", Mode(0), 1280, 720, 640, 480, {160, 0, 960, 720}},
      {"fit, the same shape: no bars", Mode(0), 960, 540, 1920, 1080, {0, 0, 960, 540}},
      {"stretch", Mode(1), 800, 600, 1920, 1080, {0, 0, 800, 600}},
      {"actual size, larger than the area", Mode(2), 1280, 720, 1920, 1080, {-320, -180, 1920, 1080}},
      {"actual size, smaller than the area", Mode(2), 1280, 720, 640, 480, {320, 120, 640, 480}},
      {"the given rectangle", Mode(3, 10, 20, 300, 200), 1280, 720, 1920, 1080, {10, 20, 300, 200}},
  };
  for (const PlacementCase& c : cases) {
    VideoPlacement placement;
    ASSERT_TRUE(placement.Place(c.settings, c.clientWidth, c.clientHeight, c.videoWidth, c.videoHeight)) << c.name;
    const VideoPlacement::Rect& rect = placement.Window();
    EXPECT_EQ(rect.x, c.expected.x) << c.name;
    EXPECT_EQ(rect.y, c.expected.y) << c.name;
    EXPECT_EQ(rect.width, c.expected.width) << c.name;
    EXPECT_EQ(rect.height, c.expected.height) << c.name;
  }
}

TEST(VideoPlacementTest, NothingIsPlacedWithoutASize) {
  VideoPlacement placement;
  EXPECT_FALSE(placement.Place(Mode(0), 0, 720, 1920, 1080));
  EXPECT_FALSE(placement.Place(Mode(2), 1280, 720, 1920, 0));
}

struct MoveCase {
  std::string name;
  uint16_t direction;
  int32_t pixels;
  int32_t x, y;
};

TEST(VideoPlacementTest, MovesKeepTheVideoOverTheWholeArea) {
  VideoPlacement placement;
  ASSERT_TRUE(placement.Place(Mode(2), 1280, 720, 1920, 1080));
  const MoveCase moves[] = {
      {"right by 500 stops at the left edge", 0, 500, 0, -180},
      {"left by 1000 stops at the right edge", 1, 1000, -640, -180},
      {"left by 100", 0, 100, -540, -180},
      {"down by 100", 2, 100, -540, -80},
      {"up by 1000 stops at the bottom", 3, 1000, -540, -360},
      {"the longest move right", 0, INT32_MAX, 0, -360},
      {"a move left by the smallest number saturates", 1, INT32_MIN, INT32_MAX, -360},
      {"the longest move left", 1, INT32_MAX, 0, -360},
      {"and another", 1, INT32_MAX, -640, -360},
  };
  for (const MoveCase& m : moves) {
    ASSERT_TRUE(placement.Move(m.direction, m.pixels)) << m.name;
    EXPECT_EQ(placement.OffsetX(), m.x) << m.name;
    EXPECT_EQ(placement.OffsetY(), m.y) << m.name;
    EXPECT_EQ(placement.Window().x, m.x) << m.name;
    EXPECT_EQ(placement.Window().y, m.y) << m.name;
  }
  EXPECT_FALSE(placement.Move(4, 10));
}

}  // namespace
