#include <gtest/gtest.h>

#include "platform/inputshape/BoundingShapeLink.h"
#include "platform/inputshape/WindowBoundingShape.h"
#include "platform/inputshape/WindowInputShape.h"
#include "tests/support/XvfbDisplay.h"

// After gtest: Xlib's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace {

using platform::inputshape::BoundingShapeLink;
using platform::inputshape::WindowBoundingShape;
using platform::inputshape::WindowInputShape;

class WindowInputShapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) {
      GTEST_SKIP() << "Xvfb is not installed";
    }
    ASSERT_TRUE(xvfb_.Start("640x480"));
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 300, 200, 0, 0, 0);
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  void TearDown() override {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }

  std::vector<RECT> InputShape() { return Shape(ShapeInput); }

  // ShapeInput or ShapeBounding.
  std::vector<RECT> Shape(int kind) {
    int count = 0;
    int ordering = 0;
    XRectangle* rects = XShapeGetRectangles(display_, window_, kind, &count, &ordering);
    std::vector<RECT> out;
    for (int i = 0; i < count; ++i) {
      out.push_back(RECT{rects[i].x, rects[i].y, rects[i].x + rects[i].width, rects[i].y + rects[i].height});
    }
    XFree(rects);
    return out;
  }

  corvane::test::XvfbDisplay xvfb_;
  Display* display_ = nullptr;
  Window window_ = 0;
};

bool Same(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom) {
      return false;
    }
  }
  return true;
}

TEST_F(WindowInputShapeTest, TheWindowTakesClicksOnlyWhereItIsTold) {
  struct Case {
    const char* name;
    std::vector<RECT> rects;
    std::vector<RECT> shape;
  } cases[] = {
      {"nothing", {}, {}},
      {"two runs", {{10, 10, 20, 11}, {30, 40, 60, 50}}, {{10, 10, 20, 11}, {30, 40, 60, 50}}},
      {"empty rectangles are left out", {{5, 5, 5, 9}, {1, 2, 3, 4}}, {{1, 2, 3, 4}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WindowInputShape::SetRects(window_, c.rects)) << c.name;
    EXPECT_TRUE(Same(InputShape(), c.shape)) << c.name;
  }
}

TEST_F(WindowInputShapeTest, WholeGivesTheWindowBackItsRectangle) {
  ASSERT_TRUE(WindowInputShape::SetRects(window_, {}));
  ASSERT_TRUE(WindowInputShape::SetWhole(window_));
  EXPECT_TRUE(Same(InputShape(), {{0, 0, 300, 200}}));
}

TEST_F(WindowInputShapeTest, AWindowThatDoesNotExistIsRefusedByTheServerWithoutEndingTheProgram) {
  EXPECT_FALSE(WindowInputShape::SetRects(0x7ffffff, {{0, 0, 1, 1}}));
  EXPECT_FALSE(WindowInputShape::SetWhole(0x7ffffff));
  EXPECT_FALSE(WindowInputShape::SetRects(0, {}));
}

TEST_F(WindowInputShapeTest, TheWindowShowsTheSetBitsOfItsVisibleMask) {
  EXPECT_TRUE(WindowBoundingShape::Available());
  struct Case {
    const char* name;
    std::vector<uint8_t> bits;  // 16 x 4: two bytes a row, the lowest bit leftmost
    std::vector<RECT> shape;
  } cases[] = {
      {"nothing", std::vector<uint8_t>(8, 0), {}},
      {"all of the mask", std::vector<uint8_t>(8, 0xFF), {{0, 0, 16, 4}}},
      {"the leftmost pixel of the second row", {0, 0, 0x01, 0, 0, 0, 0, 0}, {{0, 1, 1, 2}}},
      {"the right half of the last two rows", {0, 0, 0, 0, 0, 0xFF, 0, 0xFF}, {{8, 2, 16, 4}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WindowBoundingShape::SetMask(window_, 16, 4, c.bits)) << c.name;
    EXPECT_TRUE(Same(Shape(ShapeBounding), c.shape)) << c.name;
  }
  ASSERT_TRUE(WindowBoundingShape::SetWhole(window_));
  EXPECT_TRUE(Same(Shape(ShapeBounding), {{0, 0, 300, 200}}));
}

TEST_F(WindowInputShapeTest, AShortVisibleMaskOrAWindowThatDoesNotExistIsRefused) {
  EXPECT_FALSE(WindowBoundingShape::SetMask(window_, 16, 4, std::vector<uint8_t>(7, 0xFF)));
  EXPECT_FALSE(WindowBoundingShape::SetMask(window_, 0, 4, {}));
  EXPECT_TRUE(Same(Shape(ShapeBounding), {{0, 0, 300, 200}}));
  EXPECT_FALSE(WindowBoundingShape::SetMask(0x7ffffff, 16, 4, std::vector<uint8_t>(8, 0xFF)));
  EXPECT_FALSE(WindowBoundingShape::SetWhole(0x7ffffff));
  EXPECT_FALSE(WindowBoundingShape::SetWhole(0));
}

TEST_F(WindowInputShapeTest, APartOfTheShapeChangesAndTheRestStays) {
  BoundingShapeLink link;
  // 16 x 4 from the corner: the top two rows shown.
  ASSERT_TRUE(link.Set(window_, 16, 4, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
  EXPECT_TRUE(Same(Shape(ShapeBounding), {{0, 0, 16, 2}}));
  struct Case {
    const char* name;
    RECT part;
    std::vector<uint8_t> shown;  // one byte a row of the part, the lowest bit leftmost
    std::vector<uint8_t> hidden;
    std::vector<RECT> shape;
  } cases[] = {
      {"pixels join below, off the byte grid", {5, 2, 8, 4}, {0x07, 0x00}, {}, {{0, 0, 16, 2}, {5, 2, 8, 3}}},
      {"pixels leave and join in one part", {3, 1, 6, 3}, {0x00, 0x01}, {0x07, 0x04}, {{0, 0, 16, 1}, {0, 1, 3, 2},
                                                                                   {6, 1, 16, 2}, {3, 2, 4, 3},
                                                                                   {6, 2, 8, 3}}},
      {"empty bitmaps change nothing", {0, 0, 8, 4}, {}, {}, {{0, 0, 16, 1}, {0, 1, 3, 2}, {6, 1, 16, 2},
                                                             {3, 2, 4, 3}, {6, 2, 8, 3}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(link.Change(window_, c.part.left, c.part.top, c.part.right - c.part.left, c.part.bottom - c.part.top,
                            c.shown, c.hidden))
        << c.name;
    EXPECT_TRUE(Same(Shape(ShapeBounding), c.shape)) << c.name;
  }
  EXPECT_FALSE(link.Change(window_, 0, 0, 16, 4, std::vector<uint8_t>(7, 0xFF), {}));
  EXPECT_FALSE(link.Change(0x7ffffff, 0, 0, 8, 1, {0x01}, {}));
  EXPECT_FALSE(link.Set(0x7ffffff, 8, 1, {0x01}));
  // The link goes on after a refusal.
  ASSERT_TRUE(link.Set(window_, 8, 1, {0x0F}));
  EXPECT_TRUE(Same(Shape(ShapeBounding), {{0, 0, 4, 1}}));
}

}  // namespace
