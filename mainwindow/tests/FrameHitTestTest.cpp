#include <gtest/gtest.h>

#include "mainwindow/FrameHitTest.h"

TEST(FrameHitTestTest, BandsAlongTheEdgesResizeAndChildrenAreLeftAlone) {
  constexpr int kWidth = 654;
  constexpr int kHeight = 500;
  struct Case {
    const char* name;
    int x;
    int y;
    bool overChild;
    FrameHitTest::Code expected;
  };
  const Case cases[] = {
      {"middle", 300, 200, false, FrameHitTest::kCaption},
      {"right band", kWidth - 2, 200, false, FrameHitTest::kRight},
      {"right band, last pixel", kWidth - 1, 200, false, FrameHitTest::kRight},
      {"just inside the right band", kWidth - 5, 200, false, FrameHitTest::kCaption},
      {"left band", 1, 200, false, FrameHitTest::kLeft},
      {"left band, inner edge", 4, 200, false, FrameHitTest::kLeft},
      {"left of the band", 0, 200, false, FrameHitTest::kCaption},
      {"just inside the left band", 5, 200, false, FrameHitTest::kCaption},
      {"top band", 300, 2, false, FrameHitTest::kTop},
      {"bottom band", 300, kHeight - 3, false, FrameHitTest::kBottom},
      {"top left", 2, 2, false, FrameHitTest::kTopLeft},
      {"top right", kWidth - 2, 3, false, FrameHitTest::kTopRight},
      {"bottom left", 3, kHeight - 1, false, FrameHitTest::kBottomLeft},
      {"bottom right", kWidth - 1, kHeight - 1, false, FrameHitTest::kBottomRight},
      {"right band over a child", kWidth - 2, 200, true, FrameHitTest::kLeftAlone},
      {"middle over a child", 300, 200, true, FrameHitTest::kLeftAlone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameHitTest::At(c.x, c.y, kWidth, kHeight, c.overChild), c.expected) << c.name;
  }
}
