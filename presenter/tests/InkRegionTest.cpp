#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "presenter/annotation/InkRegion.h"

namespace {

// Rows of '#' (ink) and '.' (none) as a premultiplied canvas.
QImage Picture(const std::vector<std::string>& rows) {
  QImage image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (rows[y][x] == '#') {
        image.setPixel(x, y, 0x40400000);
      }
    }
  }
  return image;
}

std::string Text(std::vector<RECT> rects) {
  std::sort(rects.begin(), rects.end(), [](const RECT& a, const RECT& b) {
    return std::tie(a.top, a.left) < std::tie(b.top, b.left);
  });
  std::string out;
  for (const RECT& r : rects) {
    out += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
  }
  return out;
}

TEST(InkRegionTest, InkedPixelsBecomeRowRunsJoinedDownwards) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::string rects;
  } cases[] = {
      {"no ink", {"....", "...."}, ""},
      {"one pixel", {"....", ".#.."}, "(1,1,2,2)"},
      {"a block", {".##.", ".##.", "...."}, "(1,0,3,2)"},
      {"two runs in a row", {"#..#"}, "(0,0,1,1)(3,0,4,1)"},
      {"a run that widens", {".#..", "###.", "###."}, "(1,0,2,1)(0,1,3,3)"},
      {"edges", {"####", "#..#"}, "(0,0,4,1)(0,1,1,2)(3,1,4,2)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(InkRegion::Rects(Picture(c.rows))), c.rects) << c.name;
  }
}

TEST(InkRegionTest, ACanvasWithoutAlphaHasNoInk) {
  QImage opaque(4, 4, QImage::Format_RGB32);
  opaque.fill(Qt::red);
  EXPECT_TRUE(InkRegion::Rects(opaque).empty());
  EXPECT_TRUE(InkRegion::Rects(QImage()).empty());
}

}  // namespace
