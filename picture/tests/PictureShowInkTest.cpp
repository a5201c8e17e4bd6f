#include <gtest/gtest.h>

#include <QColor>

#include "picture/show/PictureShowInk.h"
#include "presenter/annotation/InkLimits.h"

namespace {

bool LayerIsEmpty(const QImage& layer) {
  for (int y = 0; y < layer.height(); ++y) {
    for (int x = 0; x < layer.width(); ++x) {
      if (qAlpha(layer.pixel(x, y)) != 0) {
        return false;
      }
    }
  }
  return true;
}

void InkStroke(PictureShowInk& ink, int y) {
  ink.StylusDown(QPoint(10, y));
  ink.StylusMove(QPoint(60, y));
  ink.StylusUp(QPoint(110, y));
}

TEST(PictureShowInkTest, StrokesStartInTheFirstColourAndWidthAndFollowALaterColour) {
  PictureShowInk ink(QSize(200, 200));
  const QRect changed = ink.StylusDown(QPoint(20, 50));
  ink.StylusUp(QPoint(120, 50));
  EXPECT_EQ(ink.StylusDownCount(), 1);
  EXPECT_TRUE(changed.contains(20, 50));
  // 2 mm at 96 dots per inch: about 7.6 pixels across.
  EXPECT_EQ(QColor(ink.Layer().pixel(70, 50)), QColor(216, 26, 85));
  EXPECT_EQ(qAlpha(ink.Layer().pixel(70, 52)), 255);
  EXPECT_EQ(qAlpha(ink.Layer().pixel(70, 56)), 0);

  ink.SetColor(0x00FF0000u);  // COLORREF blue
  InkStroke(ink, 100);
  EXPECT_EQ(QColor(ink.Layer().pixel(70, 100)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(ink.Layer().pixel(70, 50)), QColor(216, 26, 85));
  EXPECT_EQ(ink.StylusDownCount(), 2);
}

TEST(PictureShowInkTest, ReleasingEachStrokeLeavesTheLayerEmptyAndOthersStay) {
  PictureShowInk ink(QSize(200, 200));
  for (int n = 0; n < 5; ++n) {
    InkStroke(ink, 20 + 30 * n);
  }
  ASSERT_EQ(ink.StylusDownCount(), 5);
  ink.ReleaseCachedData(2);
  ink.Refresh();
  EXPECT_EQ(qAlpha(ink.Layer().pixel(60, 50)), 0);
  EXPECT_EQ(qAlpha(ink.Layer().pixel(60, 20)), 255);
  for (int n = 1; n <= ink.StylusDownCount(); ++n) {
    ink.ReleaseCachedData(n);
  }
  ink.ReleaseCachedData(0);
  ink.ReleaseCachedData(99);
  ink.Refresh();
  EXPECT_TRUE(LayerIsEmpty(ink.Layer()));
  // Moves without a stylus down draw nothing.
  EXPECT_TRUE(ink.StylusMove(QPoint(5, 5)).isNull());
  EXPECT_TRUE(LayerIsEmpty(ink.Layer()));
}

TEST(PictureShowInkTest, TheViewTakesItsMostStrokesAndAStrokeItsMostPointsAndStillEndsAtItsUp) {
  PictureShowInk ink(QSize(400, 400));
  ink.StylusDown(QPoint(10, 10));
  for (std::size_t i = 1; i < InkLimits::kStrokePoints; ++i) {
    EXPECT_FALSE(ink.StylusMove(QPoint(10 + static_cast<int>(i % 2) * 10, 10)).isNull());
  }
  EXPECT_TRUE(ink.StylusMove(QPoint(200, 200)).isNull());  // one point past the most
  EXPECT_EQ(qAlpha(ink.Layer().pixel(200, 200)), 0);
  // The last point taken is (20, 10): the up draws on from there.
  EXPECT_FALSE(ink.StylusUp(QPoint(20, 100)).isNull());
  EXPECT_EQ(qAlpha(ink.Layer().pixel(20, 60)), 255);

  for (std::size_t n = 1; n < InkLimits::kPageStrokes; ++n) {
    ink.StylusDown(QPoint(300, 300));
    ink.StylusUp(QPoint(300, 300));
  }
  ASSERT_EQ(static_cast<std::size_t>(ink.StylusDownCount()), InkLimits::kPageStrokes);
  EXPECT_TRUE(ink.StylusDown(QPoint(100, 300)).isNull());
  EXPECT_TRUE(ink.StylusUp(QPoint(200, 300)).isNull());
  EXPECT_EQ(qAlpha(ink.Layer().pixel(150, 300)), 0);
  EXPECT_EQ(static_cast<std::size_t>(ink.StylusDownCount()), InkLimits::kPageStrokes);

  // A stroke taken away makes room again.
  ink.ReleaseCachedData(2);
  EXPECT_FALSE(ink.StylusDown(QPoint(100, 300)).isNull());
  ink.StylusUp(QPoint(200, 300));
  EXPECT_EQ(qAlpha(ink.Layer().pixel(150, 300)), 255);
}

}  // namespace
