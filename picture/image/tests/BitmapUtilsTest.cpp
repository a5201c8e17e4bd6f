#include <gtest/gtest.h>

#include "picture/image/BitmapUtils.h"

namespace {

// A 4 x 2 opaque blue bitmap whose top-left pixel is red.
QImage MarkedBitmap() {
  QImage image(4, 2, QImage::Format_ARGB32);
  image.fill(0xFF0000FF);
  image.setPixel(0, 0, 0xFFFF0000);
  return image;
}

// Where the red pixel is found in `image`; (-1, -1) when nowhere.
QPoint RedAt(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == 0xFFFF0000u) return QPoint(x, y);
    }
  }
  return QPoint(-1, -1);
}

TEST(BitmapUtilsTest, RightAnglesTurnClockwiseAndOtherAnglesAreRefused) {
  struct Case {
    int angle;
    bool turned;
    QSize size;
    QPoint red;
  } cases[] = {
      {0, true, QSize(4, 2), QPoint(0, 0)},     {90, true, QSize(2, 4), QPoint(1, 0)},
      {180, true, QSize(4, 2), QPoint(3, 1)},   {270, true, QSize(2, 4), QPoint(0, 3)},
      {45, false, QSize(4, 2), QPoint(0, 0)},   {-90, false, QSize(4, 2), QPoint(0, 0)},
      {360, false, QSize(4, 2), QPoint(0, 0)},
  };
  for (const Case& c : cases) {
    QImage bitmap = MarkedBitmap();
    EXPECT_EQ(BitmapUtils::RotateBitmap(bitmap, c.angle), c.turned) << c.angle;
    EXPECT_EQ(bitmap.size(), c.size) << c.angle;
    EXPECT_EQ(RedAt(bitmap), c.red) << c.angle;
    if (!c.turned) {
      EXPECT_EQ(bitmap, MarkedBitmap()) << c.angle;
    }
  }
}

TEST(BitmapUtilsTest, ImagesTurnWithoutSmoothing) {
  struct Case {
    int angle;
    QSize size;
    QPoint red;
  } cases[] = {{0, QSize(4, 2), QPoint(0, 0)}, {90, QSize(2, 4), QPoint(1, 0)}, {270, QSize(2, 4), QPoint(0, 3)}};
  for (const Case& c : cases) {
    QImage image = MarkedBitmap();
    BitmapUtils::RotateImage(image, c.angle);
    EXPECT_EQ(image.size(), c.size) << c.angle;
    EXPECT_EQ(RedAt(image), c.red) << c.angle;
    int blue = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) blue += image.pixel(x, y) == 0xFF0000FFu;
    }
    EXPECT_EQ(blue, 7) << c.angle << ": no pixel is blended";
  }
}

}  // namespace
