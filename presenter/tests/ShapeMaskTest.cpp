#include <gtest/gtest.h>

#include <QImage>

#include "presenter/ShapeMask.h"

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

}  // namespace
