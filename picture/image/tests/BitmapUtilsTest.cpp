#include <gtest/gtest.h>

#include "picture/image/BitmapUtils.h"

namespace {

// A 4 x 2 straight-alpha canvas filled with `pixel`.
QImage Canvas(QRgb pixel) {
  QImage image(4, 2, QImage::Format_ARGB32);
  image.fill(pixel);
  return image;
}

TEST(BitmapUtilsTest, PixelsBecomeClickableOrStayAsTheyAre) {
  struct Case {
    const char* name;
    QRgb pixel;
    bool keepTransparent;
    QRgb expected;
  } cases[] = {
      {"transparent catches the mouse", 0x00000000, false, 0x01000000},
      {"transparent kept", 0x00000000, true, 0x00000000},
      {"colour without alpha is opaque", 0x00FF0000, false, 0xFFFF0000},
      {"colour without alpha is opaque when kept", 0x00FF0000, true, 0xFFFF0000},
      {"opaque stays", 0xFF0000FF, false, 0xFF0000FF},
      {"half alpha becomes odd", 0x80102030, false, 0x81102030},
      {"half alpha kept", 0x80102030, true, 0x80102030},
  };
  for (const Case& c : cases) {
    const QImage image = BitmapUtils::BitmapRegionToQImage(Canvas(c.pixel), QRect(1, 0, 2, 2), c.keepTransparent);
    ASSERT_EQ(image.size(), QSize(2, 2)) << c.name;
    EXPECT_EQ(image.format(), QImage::Format_ARGB32) << c.name;
    EXPECT_EQ(image.pixel(1, 1), c.expected) << c.name;
  }
}

TEST(BitmapUtilsTest, TheRegionIsCopiedFromItsPlace) {
  QImage canvas = Canvas(0);
  canvas.setPixel(2, 1, 0xFF00FF00);
  const QImage image = BitmapUtils::BitmapRegionToQImage(canvas, QRect(2, 1, 2, 1), true);
  ASSERT_EQ(image.size(), QSize(2, 1));
  EXPECT_EQ(image.pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(image.pixel(1, 0), 0u);
}

TEST(BitmapUtilsTest, APremultipliedCanvasComesOutStraight) {
  QImage canvas(2, 2, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  canvas.setPixel(0, 0, qPremultiply(qRgba(200, 100, 50, 128)));
  const QImage image = BitmapUtils::BitmapRegionToQImage(canvas, QRect(0, 0, 2, 2), true);
  EXPECT_NEAR(qRed(image.pixel(0, 0)), 200, 2);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 128);
  EXPECT_EQ(image.pixel(1, 1), 0u);
}

TEST(BitmapUtilsTest, ARegionReachingOutsideIsCutToTheBitmap) {
  struct Case {
    QRect region;
    QSize size;
  } cases[] = {{QRect(2, 0, 10, 10), QSize(2, 2)}, {QRect(-3, -3, 5, 4), QSize(2, 1)}, {QRect(9, 9, 2, 2), QSize(0, 0)}};
  for (const Case& c : cases) {
    EXPECT_EQ(BitmapUtils::BitmapRegionToQImage(Canvas(0), c.region, false).size(), c.size);
  }
}

TEST(BitmapUtilsTest, ABitmapThatIsNot32BitGivesANullImage) {
  QImage gray(4, 4, QImage::Format_Grayscale8);
  gray.fill(0);
  EXPECT_TRUE(BitmapUtils::BitmapRegionToQImage(gray, QRect(0, 0, 2, 2), false).isNull());
  EXPECT_TRUE(BitmapUtils::BitmapRegionToQImage(QImage(), QRect(0, 0, 2, 2), false).isNull());
}

}  // namespace
