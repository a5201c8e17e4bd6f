#include <gtest/gtest.h>

#include <QImage>

#include "presenter/overlays/ShapeMask.h"

namespace {

// A 10 x 2 picture whose pixels carry the given alphas, row by row.
QImage PictureOfAlphas(const std::vector<int>& alphas) {
  QImage picture(10, 2, QImage::Format_ARGB32_Premultiplied);
  for (int i = 0; i < 20; ++i) {
    const int a = alphas[static_cast<size_t>(i)];
    picture.setPixel(i % 10, i / 10, qRgba(0, 0, a, a));
  }
  return picture;
}

TEST(ShapeMaskTest, KeepsThePixelsAboveTheThresholdAsAnXBitmap) {
  const struct {
    const char* name;
    int threshold;
    std::vector<int> alphas;
    std::vector<uint8_t> bits;  // two bytes a row, the leftmost pixel in the lowest bit
  } cases[] = {
      {"see-through", ShapeMask::kShownAlpha, std::vector<int>(20, 0), {0, 0, 0, 0}},
      {"opaque", ShapeMask::kShownAlpha, std::vector<int>(20, 255), {0xFF, 0x03, 0xFF, 0x03}},
      {"half is not enough", ShapeMask::kShownAlpha,
       {127, 128, 0, 0, 0, 0, 0, 0, 0, 255, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0x02, 0x02, 0x00, 0x00}},
      {"any touched pixel", 0, {127, 128, 0, 0, 0, 0, 0, 0, 0, 255, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0x03, 0x02, 0x01, 0x00}},
  };
  for (const auto& c : cases) {
    ShapeMask mask(c.threshold);
    mask.Update(PictureOfAlphas(c.alphas), 0, 2);
    EXPECT_EQ(mask.Width(), 10) << c.name;
    EXPECT_EQ(mask.Height(), 2) << c.name;
    EXPECT_EQ(mask.Bits(), c.bits) << c.name;
  }
}

TEST(ShapeMaskTest, ABandLeavesTheOtherRowsAndANewSizeStartsAfresh) {
  ShapeMask mask;
  mask.Update(PictureOfAlphas(std::vector<int>(20, 255)), 0, 2);
  mask.Update(PictureOfAlphas(std::vector<int>(20, 0)), 1, 2);
  EXPECT_EQ(mask.Bits(), (std::vector<uint8_t>{0xFF, 0x03, 0x00, 0x00}));
  mask.Update(PictureOfAlphas(std::vector<int>(20, 0)), -5, 99);  // clipped to the picture
  EXPECT_EQ(mask.Bits(), (std::vector<uint8_t>{0, 0, 0, 0}));

  QImage wide(17, 1, QImage::Format_ARGB32_Premultiplied);
  wide.fill(Qt::white);
  mask.Update(wide, 0, 0);  // an empty band, but a new size: every row is read
  EXPECT_EQ(mask.Bits(), (std::vector<uint8_t>{0xFF, 0xFF, 0x01}));
}

// A 20 x 3 mask whose shown pixels are those of `shown` (x, y).
ShapeMask MaskOf(const std::vector<QPoint>& shown) {
  QImage picture(20, 3, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  for (const QPoint& p : shown) {
    picture.setPixel(p, qRgba(255, 0, 0, 255));
  }
  ShapeMask mask;
  mask.Update(picture, 0, 3);
  return mask;
}

TEST(ShapeMaskTest, APartCarriesOnlyWhatChangedThereAsBitmapsOfThatPart) {
  const ShapeMask before = MaskOf({{3, 0}, {9, 1}, {10, 1}, {17, 2}});
  const ShapeMask after = MaskOf({{3, 0}, {11, 1}, {10, 1}, {18, 2}, {0, 0}});
  const struct {
    const char* name;
    QRect area;
    QRect clipped;
    std::vector<uint8_t> shown;  // (width + 7) / 8 bytes a row of the part
    std::vector<uint8_t> hidden;
  } cases[] = {
      {"nothing changed there", QRect(1, 0, 5, 1), QRect(1, 0, 5, 1), {}, {}},
      {"a row's pixels moved, off the byte grid", QRect(9, 1, 3, 1), QRect(9, 1, 3, 1), {0x04}, {0x01}},
      {"a part across bytes and rows", QRect(7, 1, 13, 2), QRect(7, 1, 13, 2), {0x10, 0x00, 0x00, 0x08},
       {0x04, 0x00, 0x00, 0x04}},
      {"a part beyond the mask is clipped", QRect(-4, -4, 8, 8), QRect(0, 0, 4, 3), {0x01, 0x00, 0x00}, {}},
      {"a part outside it is empty", QRect(30, 0, 4, 4), QRect(), {}, {}},
  };
  for (const auto& c : cases) {
    const ShapeMask::Difference d = after.Since(before, c.area);
    EXPECT_EQ(d.area, c.clipped) << c.name;
    EXPECT_EQ(d.shown, c.shown) << c.name;
    EXPECT_EQ(d.hidden, c.hidden) << c.name;
  }
}

TEST(ShapeMaskTest, TakingAPartLeavesTheRestAndThenThatPartNoLongerDiffers) {
  const ShapeMask now = MaskOf({{1, 0}, {12, 1}, {19, 2}});
  ShapeMask sent = MaskOf({{2, 0}, {13, 1}});
  sent.Take(now, QRect(10, 1, 5, 2));
  EXPECT_EQ(sent.Bits(), MaskOf({{2, 0}, {12, 1}}).Bits());
  EXPECT_TRUE(now.Since(sent, QRect(10, 1, 5, 2)).shown.empty());
  EXPECT_TRUE(now.Since(sent, QRect(10, 1, 5, 2)).hidden.empty());
  EXPECT_FALSE(now.Since(sent, QRect(0, 0, 20, 3)).hidden.empty());

  ShapeMask other;  // of another size: taken whole
  other.Take(now, QRect());
  EXPECT_EQ(other.Width(), 20);
  EXPECT_EQ(other.Bits(), now.Bits());
}

}  // namespace
