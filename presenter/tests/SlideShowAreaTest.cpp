#include <gtest/gtest.h>

#include <vector>

#include "presenter/slideshow/SlideShowArea.h"

namespace {

std::vector<int> Sides(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST(SlideShowAreaTest, TheSlideIsCentredInTheWindowAndABadSizeKeepsTheArea) {
  struct Case {
    const char* name;
    RECT window;
    double width;
    double height;
    bool fits;
    std::vector<int> area;
  } cases[] = {
      {"wide slide in a 4:3 window", {0, 0, 1600, 1200}, 960, 540, true, {0, 150, 1600, 1050}},
      {"4:3 slide in a wide window", {0, 0, 1920, 1080}, 720, 540, true, {240, 0, 1680, 1080}},
      {"window off the origin", {100, 50, 1700, 1250}, 960, 540, true, {100, 200, 1700, 1100}},
      {"same ratio", {0, 0, 1920, 1080}, 960, 540, true, {0, 0, 1920, 1080}},
      {"slide height 0", {0, 0, 1600, 1200}, 960, 0, false, {1, 2, 3, 4}},
      {"slide width negative", {0, 0, 1600, 1200}, -1.111, 540, false, {1, 2, 3, 4}},
      {"empty window", {0, 0, 0, 1200}, 960, 540, false, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    RECT area{1, 2, 3, 4};
    EXPECT_EQ(SlideShowArea::Fit(c.window, c.width, c.height, area), c.fits) << c.name;
    EXPECT_EQ(Sides(area), c.area) << c.name;
  }
}

}  // namespace
