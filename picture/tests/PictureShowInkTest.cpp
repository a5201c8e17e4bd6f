#include <gtest/gtest.h>

#include <QColor>

#include "picture/PictureShowInk.h"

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

}  // namespace
