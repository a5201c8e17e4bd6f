#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/magnification/Magnification.h"
#include "platform/net/CommandOutput.h"
#include "tests/support/CompositeManager.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/X11Desk.h"
#include "tests/support/X11Windows.h"
#include "tests/support/XvfbDisplay.h"
#include "platform/magnification/tests/ColouredDesk.h"
// Shape last: its macros clash with the names above.
#include <X11/extensions/shape.h>

namespace {

using corvane::test::ColouredDesk;
using corvane::test::Near;
using corvane::test::Rgb;
using corvane::test::ScreenShot;
using corvane::test::X11Desk;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr char kZoomClass[] = "CorvaneZoomWindow";

Rgb ColourOf(unsigned long pixel) {
  return Rgb{static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
             static_cast<int>(pixel & 0xff)};
}

// What the screen shows at a pixel, before any zoom.
using Picture = std::function<Rgb(int x, int y)>;

std::string ShotPath(const std::string& name) {
  const char* folder = std::getenv("CORVANE_TEST_SHOTS");
  return (folder != nullptr ? std::string(folder) + "/" : ::testing::TempDir()) + name;
}

// The magnification library on a private 800 x 600 screen with openbox and a desktop of known
// colours, without a compositing manager (false) or with xcompmgr (true).
class ZoomWindowTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    XInitThreads();
    if (!corvane::test::XvfbDisplay::Installed() || ::access(X11Desk::kOpenbox, X_OK) != 0 ||
        ::access(X11Desk::kXdotool, X_OK) != 0) {
      GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
    }
    if (GetParam() && !corvane::test::CompositeManager::Installed()) {
      GTEST_SKIP() << "xcompmgr is not installed";
    }
    ASSERT_TRUE(xvfb_.Start(std::to_string(kWidth) + "x" + std::to_string(kHeight)));
    desk_ = std::make_unique<X11Desk>();
    ASSERT_TRUE(desk_->Ok());
    ASSERT_TRUE(desk_->StartWindowManager());
    if (GetParam()) {
      compositor_ = std::make_unique<corvane::test::CompositeManager>();
      ASSERT_TRUE(compositor_->Start());
    }
    colours_ = std::make_unique<ColouredDesk>();
    ASSERT_TRUE(colours_->Ok());
    ASSERT_TRUE(X11Desk::WaitFor([&] { return ShowsTheDesk(ScreenShot()); })) << "the desk never showed";
    desktop_ = std::make_unique<ScreenShot>();
    ASSERT_EQ(MagInitialize(), 1);
    initialized_ = true;
  }

  void TearDown() override {
    if (initialized_) {
      MagUninitialize();
    }
  }

  static bool ShowsTheDesk(const ScreenShot& shot) {
    for (const auto& area : ColouredDesk::kAreas) {
      if (!Near(shot.Pixel(area.x + 10, area.y + 10), ColourOf(area.colour), 0)) {
        return false;
      }
    }
    return true;
  }

  Picture DesktopPicture() const {
    return [this](int x, int y) { return desktop_->Pixel(x, y); };
  }

  // True when the picture is one colour around (x, y).
  static bool Even(const Picture& picture, int x, int y) {
    const Rgb centre = picture(x, y);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (x + dx < 0 || y + dy < 0 || x + dx >= kWidth || y + dy >= kHeight ||
            !Near(picture(x + dx, y + dy), centre, 0)) {
          return false;
        }
      }
    }
    return true;
  }

  // The pixels of `shot` (every third one each way) that differ from the picture enlarged
  // `factor` times from (x, y); looked at only where the picture is even around the pixel shown
  // there, since scaling blends the edges. `compared` is how many were looked at.
  static int ZoomMismatches(const ScreenShot& shot, const Picture& picture, double factor, int x, int y,
                            int& compared) {
    compared = 0;
    int wrong = 0;
    for (int row = 0; row < kHeight; row += 3) {
      for (int column = 0; column < kWidth; column += 3) {
        const int sourceX = x + static_cast<int>((column + 0.5) / factor);
        const int sourceY = y + static_cast<int>((row + 0.5) / factor);
        if (Even(picture, sourceX, sourceY)) {
          ++compared;
          wrong += Near(shot.Pixel(column, row), picture(sourceX, sourceY), 8) ? 0 : 1;
        }
      }
    }
    return wrong;
  }

  // Waits until the screen shows the desktop enlarged `factor` times from (x, y); false, with the
  // last shot saved as `name`, when it never did.
  bool ShowsZoom(double factor, int x, int y, const std::string& name) {
    return ShowsEnlarged(DesktopPicture(), factor, x, y, name);
  }

  bool ShowsEnlarged(const Picture& picture, double factor, int x, int y, const std::string& name) {
    int compared = 0;
    int wrong = 0;
    const bool shown = X11Desk::WaitFor([&] {
      wrong = ZoomMismatches(ScreenShot(), picture, factor, x, y, compared);
      return wrong == 0 && compared > kWidth * kHeight / 9 / 2;
    });
    ScreenShot().SavePng(ShotPath(name));
    EXPECT_TRUE(shown) << wrong << " of " << compared << " pixels differ; see " << ShotPath(name);
    return shown;
  }

  bool ShowsTheDesktopAsItIs() {
    return X11Desk::WaitFor([&] { return Same(); });
  }

  bool Same() const {
    const ScreenShot now;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (!Near(now.Pixel(x, y), desktop_->Pixel(x, y), 0)) {
          return false;
        }
      }
    }
    return true;
  }

  // Whether a zoom window is mapped.
  bool ZoomShown() const {
    for (const Window window : corvane::test::WindowsOfClass(desk_->display(), kZoomClass)) {
      if (corvane::test::StateOf(desk_->display(), window).mapped) {
        return true;
      }
    }
    return false;
  }

  corvane::test::XvfbDisplay xvfb_;
  std::unique_ptr<X11Desk> desk_;
  std::unique_ptr<corvane::test::CompositeManager> compositor_;
  std::unique_ptr<ColouredDesk> colours_;
  std::unique_ptr<ScreenShot> desktop_;
  bool initialized_ = false;
};

std::string Desktop(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "WithACompositor" : "WithoutACompositor";
}

TEST_P(ZoomWindowTest, ShowsTheDesktopEnlargedAndFollowsWhatChangesBelow) {
  const std::string desktop = Desktop({GetParam(), 0});
  ASSERT_EQ(MagSetFullscreenTransform(2.0f, 200, 150), 1);
  EXPECT_TRUE(ZoomShown());
  ASSERT_TRUE(ShowsZoom(2.0, 200, 150, "zoom-2x-" + desktop + ".png"));
  // The red rectangle's part (200..340, 150..240) fills (0..280, 0..180) of the screen.
  const unsigned long yellow = 0xe0e020;
  colours_->Recolour(ColouredDesk::kRed, yellow);
  const bool followed = X11Desk::WaitFor(
      [&] { return ScreenShot().CountNear(10, 10, 260, 160, ColourOf(yellow), 8) == 260 * 160; });
  ScreenShot().SavePng(ShotPath("zoom-2x-recoloured-" + desktop + ".png"));
  EXPECT_TRUE(followed) << "see " << ShotPath("zoom-2x-recoloured-" + desktop + ".png");
  // Beside it the ground (345..375, 155..205) is as it was.
  EXPECT_EQ(ScreenShot().CountNear(290, 10, 60, 100, ColourOf(ColouredDesk::kAreas[ColouredDesk::kGround].colour), 8),
            60 * 100);
}

TEST_P(ZoomWindowTest, ClicksReachTheWindowUnderThePointerNotTheOneShownThere) {
  ASSERT_EQ(MagSetFullscreenTransform(2.0f, 200, 150), 1);
  ASSERT_TRUE(ShowsZoom(2.0, 200, 150, "zoom-2x-clicks-" + Desktop({GetParam(), 0}) + ".png"));
  const struct {
    int x;
    int y;
    ColouredDesk::Piece below;
    ColouredDesk::Piece shown;
  } cases[] = {
      {700, 150, ColouredDesk::kGround, ColouredDesk::kGreen},
      {300, 200, ColouredDesk::kRed, ColouredDesk::kGround},
  };
  for (const auto& c : cases) {
    const Rgb seen = ScreenShot().Pixel(c.x, c.y);
    ASSERT_TRUE(Near(seen, ColourOf(ColouredDesk::kAreas[c.shown].colour), 8)) << c.x << "," << c.y;
    std::string output;
    ASSERT_EQ(platform::CommandOutput::Run(X11Desk::kXdotool,
                                           {"mousemove", std::to_string(c.x), std::to_string(c.y), "click", "1"}, 256,
                                           10000, output),
              0)
        << output;
    EXPECT_EQ(colours_->Probe(c.below).Presses(5000), 1) << c.x << "," << c.y;
    EXPECT_EQ(colours_->Probe(c.shown).Presses(200), 0) << c.x << "," << c.y;
  }
}

TEST_P(ZoomWindowTest, FactorOneShowsTheDesktopAsItIs) {
  ASSERT_EQ(MagSetFullscreenTransform(3.0f, 100, 80), 1);
  ASSERT_TRUE(ShowsZoom(3.0, 100, 80, "zoom-3x-" + Desktop({GetParam(), 0}) + ".png"));
  ASSERT_EQ(MagSetFullscreenTransform(1.0f, 0, 0), 1);
  EXPECT_FALSE(ZoomShown());
  EXPECT_TRUE(ShowsTheDesktopAsItIs());
  ASSERT_EQ(MagSetFullscreenTransform(2.0f, 0, 0), 1);  // and it enlarges again
  EXPECT_TRUE(ShowsZoom(2.0, 0, 0, "zoom-2x-again-" + Desktop({GetParam(), 0}) + ".png"));
  EXPECT_EQ(MagUninitialize(), 1);
  initialized_ = false;
  EXPECT_TRUE(corvane::test::WindowsOfClass(desk_->display(), kZoomClass).empty());
  EXPECT_TRUE(ShowsTheDesktopAsItIs());
}

TEST_P(ZoomWindowTest, TheWallpaperShowsEnlargedToo) {
  // Two colours side by side, left as wallpaper setters leave them: the root's background and its
  // pixmap named in _XROOTPMAP_ID.
  Display* display = desk_->display();
  const Window root = desk_->Root();
  const Pixmap wallpaper = XCreatePixmap(display, root, kWidth, kHeight, DefaultDepth(display, DefaultScreen(display)));
  const GC gc = XCreateGC(display, wallpaper, 0, nullptr);
  const unsigned long left = 0xc08040;
  const unsigned long right = 0x40c0c0;
  XSetForeground(display, gc, left);
  XFillRectangle(display, wallpaper, gc, 0, 0, kWidth / 2, kHeight);
  XSetForeground(display, gc, right);
  XFillRectangle(display, wallpaper, gc, kWidth / 2, 0, kWidth / 2, kHeight);
  XFreeGC(display, gc);
  XChangeProperty(display, root, XInternAtom(display, "_XROOTPMAP_ID", False), XA_PIXMAP, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&wallpaper), 1);
  XSetWindowBackgroundPixmap(display, root, wallpaper);
  XClearWindow(display, root);
  XSync(display, False);
  colours_->Hide(ColouredDesk::kGround);
  ASSERT_TRUE(X11Desk::WaitFor([&] {
    const ScreenShot shot;
    return Near(shot.Pixel(10, 590), ColourOf(left), 0) && Near(shot.Pixel(790, 590), ColourOf(right), 0);
  }));
  desktop_ = std::make_unique<ScreenShot>();
  ASSERT_EQ(MagSetFullscreenTransform(2.0f, 200, 150), 1);
  EXPECT_TRUE(ShowsZoom(2.0, 200, 150, "zoom-2x-wallpaper-" + Desktop({GetParam(), 0}) + ".png"));
}

TEST_P(ZoomWindowTest, ADesktopWithoutWallpaperShowsEnlargedAsItLooked) {
  // Desktops without a wallpaper property, where the root's own background shows: as xsetroot
  // -solid leaves it (a pixel) and as `display -window root` leaves it (a picture of quadrants
  // around a pale square in the middle). Only the red window stays over it. xcompmgr draws such a
  // root grey, so the screen shows grey there.
  Display* display = desk_->display();
  const Window root = desk_->Root();
  const unsigned long solid = 0x3070a0;
  const unsigned long quadrants[] = {0xc04040, 0x40c040, 0x4040c0, 0xc0c040};
  const unsigned long square = 0xf0e0d0;
  const unsigned long compositorGrey = 0x808080;
  const auto Painted = [&](int x, int y) -> unsigned long {
    if (x >= 360 && x < 440 && y >= 260 && y < 340) {
      return square;
    }
    return quadrants[(x < kWidth / 2 ? 0 : 1) + (y < kHeight / 2 ? 0 : 2)];
  };
  const Pixmap picture = XCreatePixmap(display, root, kWidth, kHeight, DefaultDepth(display, DefaultScreen(display)));
  const GC gc = XCreateGC(display, picture, 0, nullptr);
  for (int i = 0; i < 4; ++i) {
    XSetForeground(display, gc, quadrants[i]);
    XFillRectangle(display, picture, gc, (i % 2) * kWidth / 2, (i / 2) * kHeight / 2, kWidth / 2, kHeight / 2);
  }
  XSetForeground(display, gc, square);
  XFillRectangle(display, picture, gc, 360, 260, 80, 80);
  XFreeGC(display, gc);
  for (const auto piece : {ColouredDesk::kGround, ColouredDesk::kGreen, ColouredDesk::kBlue}) {
    colours_->Hide(piece);
  }
  const auto& red = ColouredDesk::kAreas[ColouredDesk::kRed];
  const struct {
    const char* name;
    std::function<void()> set;
    std::function<unsigned long(int, int)> root;
  } cases[] = {
      {"solid", [&] { XSetWindowBackground(display, root, solid); }, [&](int, int) { return solid; }},
      {"painted", [&] { XSetWindowBackgroundPixmap(display, root, picture); }, Painted},
  };
  for (const auto& c : cases) {
    const std::string name = std::string("root-") + c.name + "-" + Desktop({GetParam(), 0});
    c.set();
    XClearWindow(display, root);
    XSync(display, False);
    const Picture looks = [&](int x, int y) {
      const bool inRed = x >= red.x && x < red.x + red.width && y >= red.y && y < red.y + red.height;
      return ColourOf(inRed ? red.colour : GetParam() ? compositorGrey : c.root(x, y));
    };
    ASSERT_TRUE(ShowsEnlarged(looks, 1.0, 0, 0, name + ".png")) << c.name;
    desktop_ = std::make_unique<ScreenShot>();
    ASSERT_EQ(MagSetFullscreenTransform(2.0f, 200, 150), 1) << c.name;
    EXPECT_TRUE(ShowsZoom(2.0, 200, 150, "zoom-2x-" + name + ".png")) << c.name;
    // The middle of the screen shows the desktop's middle, four times its size; never black.
    const Rgb middle = desktop_->Pixel(kWidth / 2, kHeight / 2);
    EXPECT_FALSE(Near(middle, Rgb{0, 0, 0}, 8)) << c.name;
    EXPECT_EQ(ScreenShot().CountNear(325, 225, 150, 150, middle, 8), 150 * 150) << c.name;
    ASSERT_EQ(MagSetFullscreenTransform(1.0f, 0, 0), 1) << c.name;
  }
  XFreePixmap(display, picture);
}

TEST_P(ZoomWindowTest, AHostThatLeavesWithTheZoomUpExitsCleanly) {
  std::string output;
  EXPECT_EQ(platform::CommandOutput::Run(std::string(CORVANE_BINARY_DIR) + "/tests/magnifier_exit_host",
                                         {std::string(CORVANE_BINARY_DIR) + "/lib/libMagnification.so"}, 256, 60000,
                                         output),
            0)
      << output;
  EXPECT_EQ(output, "shown\n");
  // Its zoom window went with it.
  EXPECT_TRUE(ShowsTheDesktopAsItIs());
}

TEST_P(ZoomWindowTest, AShapedWindowShowsOnlyItsShape) {
  // The green window keeps only its left half, as overlays without a compositor shape themselves;
  // its pixmap still holds the whole rectangle. Shaped while unmapped, as xcompmgr reads shapes
  // when a window is mapped.
  Display* display = desk_->display();
  const Window green = colours_->Probe(ColouredDesk::kGreen).window();
  XUnmapWindow(display, green);
  XRectangle left{0, 0, 100, 260};
  XShapeCombineRectangles(display, green, ShapeBounding, 0, 0, &left, 1, ShapeSet, Unsorted);
  XMapWindow(display, green);
  XSync(display, False);
  // A new ground, which the pixmap's part outside the shape has never seen.
  const unsigned long ground = 0x807060;
  colours_->Recolour(ColouredDesk::kGround, ground);
  ASSERT_TRUE(X11Desk::WaitFor([&] { return Near(ScreenShot().Pixel(550, 200), ColourOf(ground), 0); }));
  desktop_ = std::make_unique<ScreenShot>();
  ASSERT_EQ(MagSetFullscreenTransform(2.0f, 200, 150), 1);
  EXPECT_TRUE(ShowsZoom(2.0, 200, 150, "zoom-2x-shaped-" + Desktop({GetParam(), 0}) + ".png"));
}

TEST_P(ZoomWindowTest, RefusedFactorsShowNothing) {
  const float refused[] = {0.5f, 0.0f, -2.0f, 4097.0f, std::nanf(""), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
  for (const float factor : refused) {
    EXPECT_EQ(MagSetFullscreenTransform(factor, 10, 10), 0) << factor;
  }
  EXPECT_FALSE(ZoomShown());
  EXPECT_TRUE(Same());
  EXPECT_EQ(MagSetFullscreenTransform(4096.0f, 10, 10), 1);  // the largest factor
  EXPECT_TRUE(ZoomShown());
}

INSTANTIATE_TEST_SUITE_P(Desktops, ZoomWindowTest, ::testing::Values(false, true), Desktop);

}  // namespace
