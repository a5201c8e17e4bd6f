#include <gtest/gtest.h>

#include <cstdlib>

#include "core/gui/ScreenScaling.h"
#include "tests/support/OffscreenApp.h"
#include "tests/support/OwnProcess.h"

TEST(ScreenScalingTest, ScaleSizeRoundsHalvesAwayFromZero) {
  struct Case {
    QSize size;
    double factor;
    QSize scaled;
  } cases[] = {
      {{3, 3}, 0.5, {2, 2}},
      {{10, 7}, 1.5, {15, 11}},
      {{100, 50}, 1.25, {125, 63}},
      {{0, 0}, 2.0, {0, 0}},
      {{1920, 1080}, 1.0, {1920, 1080}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleSize(c.size, c.factor), c.scaled) << c.size.width() << "x" << c.size.height() << " * " << c.factor;
  }
}

TEST(ScreenScalingTest, RectanglesScaleByTheScreensRatioTruncatingEachEdge) {
  CORVANE_CASE_IN_OWN_PROCESS();  // the scale factor must be set before the application object is made
  setenv("QT_SCALE_FACTOR", "1.5", 1);
  corvane::test::OffscreenApp();
  ASSERT_DOUBLE_EQ(GetDevicePixelRatio(), 1.5);

  struct Case {
    QRect rect;
    RECT scaled;
  } cases[] = {
      {QRect(1, 1, 3, 3), {1, 1, 6, 6}},
      {QRect(0, 0, 101, 51), {0, 0, 151, 76}},
      {QRect(-3, 5, 2, 2), {-4, 7, -1, 10}},
  };
  for (const Case& c : cases) {
    const RECT scaled = ScaleRectByDevicePixelRatio(c.rect);
    EXPECT_EQ(scaled.left, c.scaled.left);
    EXPECT_EQ(scaled.top, c.scaled.top);
    EXPECT_EQ(scaled.right, c.scaled.right);
    EXPECT_EQ(scaled.bottom, c.scaled.bottom);
  }
}

TEST(ScreenScalingTest, WithoutAScreenTheRatiosAreOneAndNotCached) {
  CORVANE_CASE_IN_OWN_PROCESS();  // the application object, once made, stays for the process
  EXPECT_DOUBLE_EQ(GetDevicePixelRatio(), 1.0);
  EXPECT_DOUBLE_EQ(GetDpiScale(), 1.0);
  setenv("QT_SCALE_FACTOR", "2", 1);
  corvane::test::OffscreenApp();
  EXPECT_DOUBLE_EQ(GetDevicePixelRatio(), 2.0);
}
