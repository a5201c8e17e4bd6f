#include <gtest/gtest.h>

#include "media/FrameLayout.h"

namespace {

struct FitCase {
  const char* name;
  int windowWidth, windowHeight, frameWidth, frameHeight;
  FrameLayout::Rect upright;
  FrameLayout::Rect turned;
};

class FrameLayoutTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FrameLayoutTest, FitsTheFrameWholeAndCentred) {
  const FitCase& c = GetParam();
  EXPECT_EQ(FrameLayout::Upright(c.windowWidth, c.windowHeight, c.frameWidth, c.frameHeight), c.upright);
  EXPECT_EQ(FrameLayout::Turned(c.windowWidth, c.windowHeight, c.frameWidth, c.frameHeight), c.turned);
}

// The turned rectangle is drawn rotated about its centre: on screen it covers h x w of it, which
// must lie inside the window (centring rounds down, so to within half a pixel).
TEST_P(FrameLayoutTest, TheTurnedPictureStaysOnScreen) {
  const FitCase& c = GetParam();
  const FrameLayout::Rect r = FrameLayout::Turned(c.windowWidth, c.windowHeight, c.frameWidth, c.frameHeight);
  const int centreX2 = 2 * r.x + r.w;
  const int centreY2 = 2 * r.y + r.h;
  EXPECT_GE(centreX2 - r.h, -1);
  EXPECT_LE(centreX2 + r.h, 2 * c.windowWidth + 1);
  EXPECT_GE(centreY2 - r.w, -1);
  EXPECT_LE(centreY2 + r.w, 2 * c.windowHeight + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Fits, FrameLayoutTest,
    ::testing::Values(
        FitCase{"Landscape720pOn1920x1200", 1920, 1200, 1280, 720, {0, 60, 1920, 1080}, {360, 262, 1200, 675}},
        FitCase{"PortraitOn1920x1080", 1920, 1080, 720, 1280, {656, 0, 607, 1080}, {420, -420, 1080, 1920}},
        FitCase{"PortraitOn1920x1200", 1920, 1200, 720, 1280, {622, 0, 675, 1200}, {420, -360, 1080, 1920}},
        FitCase{"SixteenByNineOnItsOwnSize", 1920, 1080, 1920, 1080, {0, 0, 1920, 1080}, {420, 236, 1080, 607}},
        FitCase{"Square", 1920, 1200, 1000, 1000, {360, 0, 1200, 1200}, {360, 0, 1200, 1200}},
        FitCase{"OddSizes", 1366, 768, 1081, 1921, {467, 0, 432, 768}, {299, -298, 768, 1364}},
        FitCase{"NoWindow", 0, 0, 1280, 720, {0, 0, 0, 0}, {0, 0, 0, 0}},
        FitCase{"NoFrame", 1920, 1200, 0, 720, {0, 0, 0, 0}, {960, 600, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
