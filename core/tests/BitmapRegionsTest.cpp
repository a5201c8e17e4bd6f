#include <gtest/gtest.h>

#include "core/gui/BitmapRegions.h"

namespace {

// A 4 x 2 straight-alpha canvas filled with `pixel`.
QImage Canvas(QRgb pixel) {
  QImage image(4, 2, QImage::Format_ARGB32);
  image.fill(pixel);
  return image;
}

TEST(BitmapRegionsTest, PixelsBecomeClickableOrStayAsTheyAre) {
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
    const QImage image = BitmapRegions::BitmapRegionToQImage(Canvas(c.pixel), QRect(1, 0, 2, 2), c.keepTransparent);
    ASSERT_EQ(image.size(), QSize(2, 2)) << c.name;
    EXPECT_EQ(image.format(), QImage::Format_ARGB32) << c.name;
    EXPECT_EQ(image.pixel(1, 1), c.expected) << c.name;
  }
}

TEST(BitmapRegionsTest, TheRegionIsCopiedFromItsPlace) {
  QImage canvas = Canvas(0);
  canvas.setPixel(2, 1, 0xFF00FF00);
  const QImage image = BitmapRegions::BitmapRegionToQImage(canvas, QRect(2, 1, 2, 1), true);
  ASSERT_EQ(image.size(), QSize(2, 1));
  EXPECT_EQ(image.pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(image.pixel(1, 0), 0u);
}

TEST(BitmapRegionsTest, APremultipliedCanvasComesOutStraight) {
  QImage canvas(2, 2, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  canvas.setPixel(0, 0, qPremultiply(qRgba(200, 100, 50, 128)));
  const QImage image = BitmapRegions::BitmapRegionToQImage(canvas, QRect(0, 0, 2, 2), true);
  EXPECT_NEAR(qRed(image.pixel(0, 0)), 200, 2);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 128);
  EXPECT_EQ(image.pixel(1, 1), 0u);
}

TEST(BitmapRegionsTest, ARegionReachingOutsideIsCutToTheBitmap) {
  struct Case {
    QRect region;
    QSize size;
  } cases[] = {{QRect(2, 0, 10, 10), QSize(2, 2)}, {QRect(-3, -3, 5, 4), QSize(2, 1)}, {QRect(9, 9, 2, 2), QSize(0, 0)}};
  for (const Case& c : cases) {
    EXPECT_EQ(BitmapRegions::BitmapRegionToQImage(Canvas(0), c.region, false).size(), c.size);
  }
}

TEST(BitmapRegionsTest, ABitmapThatIsNot32BitGivesANullImage) {
  QImage gray(4, 4, QImage::Format_Grayscale8);
  gray.fill(0);
  EXPECT_TRUE(BitmapRegions::BitmapRegionToQImage(gray, QRect(0, 0, 2, 2), false).isNull());
  EXPECT_TRUE(BitmapRegions::BitmapRegionToQImage(QImage(), QRect(0, 0, 2, 2), false).isNull());
}

TEST(BitmapRegionsTest, DeviceBitmapRegionsKeepTheirWords) {
  // Words a premultiplied back buffer holds after drawing, and some it should not: the copy must
  // not touch any of them.
  const uint32_t words[3][4] = {{0x00000000, 0x00FF0000, 0x80402010, 0x01010101},
                                {0x7F7F7F7F, 0xFFFFFFFF, 0x00000001, 0x10203040},
                                {0xFF000000, 0x12345678, 0x9ABCDEF0, 0x0000FF00}};
  for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32}) {
    QImage back(4, 3, format);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) reinterpret_cast<uint32_t*>(back.scanLine(y))[x] = words[y][x];
    }
    const QImage image = BitmapRegions::HBitmapRegionToQImage(back, QRect(1, 0, 3, 2));
    ASSERT_EQ(image.size(), QSize(3, 2)) << format;
    EXPECT_EQ(image.format(), QImage::Format_ARGB32) << format;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(image.constScanLine(y))[x], words[y][x + 1])
            << format << " at " << x << "," << y;
      }
    }
  }
}

TEST(BitmapRegionsTest, DeviceBitmapRegionsAreCutToTheBitmap) {
  QImage back(4, 3, QImage::Format_RGB32);
  back.fill(0xFF102030);
  struct Case {
    QRect region;
    QSize size;
  } cases[] = {{QRect(2, 1, 10, 10), QSize(2, 2)}, {QRect(-3, -3, 5, 4), QSize(2, 1)}, {QRect(9, 9, 2, 2), QSize(0, 0)}};
  for (const Case& c : cases) {
    const QImage image = BitmapRegions::HBitmapRegionToQImage(back, c.region);
    EXPECT_EQ(image.size(), c.size);
    if (!image.isNull()) {
      EXPECT_EQ(image.pixel(0, 0), 0xFF102030u);
    }
  }
  QImage gray(4, 4, QImage::Format_Grayscale8);
  gray.fill(0);
  EXPECT_TRUE(BitmapRegions::HBitmapRegionToQImage(gray, QRect(0, 0, 2, 2)).isNull());
}

}  // namespace
