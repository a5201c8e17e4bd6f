#include <gtest/gtest.h>

#include "platform/inputshape/WindowBoundingShape.h"
#include "tests/support/XvfbDisplay.h"

// After gtest: Xlib's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace {

using platform::inputshape::WindowBoundingShape;

class WindowBoundingShapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) {
      GTEST_SKIP() << "Xvfb is not installed";
    }
    ASSERT_TRUE(xvfb_.Start("640x480"));
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 16, 4, 0, 0, 0);
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  void TearDown() override {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }

  // The bounding shape as "x,y wxh" boxes.
  std::vector<std::string> Shape() {
    int count = 0;
    int ordering = 0;
    XRectangle* rects = XShapeGetRectangles(display_, window_, ShapeBounding, &count, &ordering);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
      out.push_back(std::to_string(rects[i].x) + "," + std::to_string(rects[i].y) + " " +
                    std::to_string(rects[i].width) + "x" + std::to_string(rects[i].height));
    }
    XFree(rects);
    return out;
  }

  corvane::test::XvfbDisplay xvfb_;
  Display* display_ = nullptr;
  Window window_ = 0;
};

TEST_F(WindowBoundingShapeTest, TheWindowShowsTheSetBitsOfItsMask) {
  EXPECT_TRUE(WindowBoundingShape::Available());
  struct Case {
    const char* name;
    std::vector<uint8_t> bits;  // 16 x 4: two bytes a row, the lowest bit leftmost
    std::vector<std::string> shape;
  } cases[] = {
      {"nothing", std::vector<uint8_t>(8, 0), {}},
      {"everything", std::vector<uint8_t>(8, 0xFF), {"0,0 16x4"}},
      {"the leftmost pixel of the second row", {0, 0, 0x01, 0, 0, 0, 0, 0}, {"0,1 1x1"}},
      {"the right half of the last two rows", {0, 0, 0, 0, 0, 0xFF, 0, 0xFF}, {"8,2 8x2"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WindowBoundingShape::SetMask(window_, 16, 4, c.bits)) << c.name;
    EXPECT_EQ(Shape(), c.shape) << c.name;
  }
  ASSERT_TRUE(WindowBoundingShape::SetWhole(window_));
  EXPECT_EQ(Shape(), std::vector<std::string>{"0,0 16x4"});
}

TEST_F(WindowBoundingShapeTest, AShortMaskOrAWindowThatDoesNotExistIsRefusedWithoutEndingTheProgram) {
  EXPECT_FALSE(WindowBoundingShape::SetMask(window_, 16, 4, std::vector<uint8_t>(7, 0xFF)));
  EXPECT_FALSE(WindowBoundingShape::SetMask(window_, 0, 4, {}));
  EXPECT_EQ(Shape(), std::vector<std::string>{"0,0 16x4"});
  EXPECT_FALSE(WindowBoundingShape::SetMask(0x7ffffff, 16, 4, std::vector<uint8_t>(8, 0xFF)));
  EXPECT_FALSE(WindowBoundingShape::SetWhole(0x7ffffff));
  EXPECT_FALSE(WindowBoundingShape::SetWhole(0));
}

}  // namespace
