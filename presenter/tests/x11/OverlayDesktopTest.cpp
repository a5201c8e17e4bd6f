#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QRect>
#include <QToolBar>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/CommandOutput.h"
#include "presenter/ImageResource.h"
#include "presenter/annotation/ScreenAnnotation.h"
#include "presenter/overlays/LaserPenController.h"
#include "presenter/overlays/MaskWindow.h"
#include "presenter/overlays/MaskWindowController.h"
#include "presenter/overlays/SpotlightController.h"
#include "presenter/overlays/SpotlightWindow.h"
#include "presenter/tests/x11/XServer.h"
#include "tests/support/CompositeManager.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/X11ClickProbe.h"
#include "tests/support/X11Desk.h"
#include "tests/support/XcbApplication.h"

// After Qt: Xlib's macros clash with its names.
#include <X11/extensions/shape.h>

#include "presenter/tests/x11/BitmapTraffic.h"

namespace {

using corvane::test::Near;
using corvane::test::Rgb;
using corvane::test::ScreenShot;

constexpr int kDeskWidth = 1920;
constexpr int kDeskHeight = 1080;
const std::string kPictures = std::string(CORVANE_BINARY_DIR) + "/bin";

// What a window has painted since the filter was installed on it.
class PaintedArea : public QObject {
 public:
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      painted += static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }
};

// The desktop: a grid of 4 x 3 coloured rectangles, none of them black.
Rgb DesktopAt(int x, int y) {
  static const Rgb colours[] = {{0xE0, 0x30, 0x30}, {0x30, 0xC0, 0x40}, {0x30, 0x60, 0xE0}, {0xF0, 0xD0, 0x20},
                                {0x20, 0xD0, 0xD0}, {0xC0, 0x40, 0xC0}, {0xF0, 0x90, 0x30}, {0x80, 0x80, 0x80},
                                {0x90, 0xF0, 0x90}, {0x60, 0x30, 0x10}, {0xF0, 0xF0, 0xF0}, {0x40, 0x40, 0xA0}};
  return colours[(y / (kDeskHeight / 3)) * 4 + x / (kDeskWidth / 4)];
}

// The presenter's overlays on a private 1920 x 1080 screen with openbox over a desktop of known
// colours: without a compositing manager (false) and with xcompmgr (true).
class OverlayDesktopTest : public corvane::test::XServer, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    XServer::SetUp();
    if (IsSkipped() || HasFatalFailure()) {
      return;
    }
    if (::access(corvane::test::X11Desk::kOpenbox, X_OK) != 0 || ::access(corvane::test::X11Desk::kXdotool, X_OK) != 0 ||
        !corvane::test::CompositeManager::Installed()) {
      GTEST_SKIP() << "openbox, xdotool or xcompmgr is not installed";
    }
    desk_ = std::make_unique<corvane::test::X11Desk>();
    ASSERT_TRUE(desk_->StartWindowManager());
    PaintDesktop();
    if (GetParam()) {
      ASSERT_TRUE(compositor_.Start());
    }
    app_ = corvane::test::MakeXcbApplication(argc_, argv_);
  }

  void TearDown() override {
    pen_.reset();
    images_.reset();
    app_.reset();
    compositor_.Stop();
    desk_.reset();
    XServer::TearDown();
  }

  // The root window's background, also named where a compositing manager looks for it.
  void PaintDesktop() {
    const ::Window root = DefaultRootWindow(display_);
    const Pixmap desktop = XCreatePixmap(display_, root, kDeskWidth, kDeskHeight, DefaultDepth(display_, 0));
    GC gc = XCreateGC(display_, desktop, 0, nullptr);
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 4; ++column) {
        const Rgb c = DesktopAt(column * kDeskWidth / 4, row * kDeskHeight / 3);
        XSetForeground(display_, gc, static_cast<unsigned long>((c.r << 16) | (c.g << 8) | c.b));
        XFillRectangle(display_, desktop, gc, column * kDeskWidth / 4, row * kDeskHeight / 3, kDeskWidth / 4,
                       kDeskHeight / 3);
      }
    }
    XFreeGC(display_, gc);
    XSetWindowBackgroundPixmap(display_, root, desktop);
    const long id = static_cast<long>(desktop);
    XChangeProperty(display_, root, XInternAtom(display_, "_XROOTPMAP_ID", False), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&id), 1);
    XClearWindow(display_, root);
    XSync(display_, False);
  }

  // Runs Qt's loop and reads the screen until `ready` holds or a generous bound passes.
  static ScreenShot ShotWhen(const std::function<bool(const ScreenShot&)>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    ScreenShot shot;
    while (!(shot.Ok() && ready(shot)) && std::chrono::steady_clock::now() < deadline) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      shot = ScreenShot();
    }
    return shot;
  }

  // Pixels outside `allowed` that differ from `reference` (the desktop when none is given) by more
  // than `tolerance` levels.
  static int DifferingOutside(const ScreenShot& shot, const QRect& allowed, const ScreenShot* reference = nullptr,
                              int tolerance = 0) {
    int differing = 0;
    for (int y = 0; y < kDeskHeight; ++y) {
      for (int x = 0; x < kDeskWidth; ++x) {
        const Rgb expected = reference != nullptr ? reference->Pixel(x, y) : DesktopAt(x, y);
        differing += !allowed.contains(x, y) && !Near(shot.Pixel(x, y), expected, tolerance) ? 1 : 0;
      }
    }
    return differing;
  }

  // The point pen shown with its picture's centre at (500, 500); its picture, none when the build
  // drew none.
  QImage ShowPointPen() {
    images_ = std::make_unique<ImageResource>(kPictures, kPictures + "/resources/images/");
    pen_ = std::make_unique<LaserPenController>(images_.get());
    pen_->OpenLaserPen(1);
    pen_->ShowLaserPen(true, 500, 500);
    return images_->GetCursorImage(1).convertToFormat(QImage::Format_ARGB32);
  }

  // Ends the compositor the case started with, or starts one; false when xcompmgr did not start.
  bool SwitchCompositor() {
    if (GetParam()) {
      compositor_.Stop();
      return true;
    }
    return compositor_.Start();
  }

  static SpotlightWindow* Open(SpotlightController& spotlight) {
    spotlight.OpenSpotlight({});
    QApplication::processEvents();
    return spotlight.WindowController().Window();
  }

  // Puts an unmanaged window below every other, so that the window manager's windows lie above it.
  void LowestOfAll(::Window window) {
    XLowerWindow(display_, window);
    XSync(display_, False);
  }

  // The pointer moved to (x, y) as a person moves it, through xdotool; `then` more of its commands.
  static void PointerTo(int x, int y, std::vector<std::string> then = {}) {
    std::vector<std::string> arguments{"mousemove", std::to_string(x), std::to_string(y)};
    arguments.insert(arguments.end(), then.begin(), then.end());
    std::string output;
    ASSERT_EQ(platform::CommandOutput::Run(corvane::test::X11Desk::kXdotool, arguments, 256, 10000, output), 0);
  }
  // A click at (x, y).
  static void Click(int x, int y) { PointerTo(x, y, {"click", "1"}); }

  void Keep(const ScreenShot& shot, const std::string& name) const {
    shot.SavePng(ShotPath(name + (GetParam() ? "_composited.png" : "_plain.png")));
  }

  std::unique_ptr<corvane::test::X11Desk> desk_;
  corvane::test::CompositeManager compositor_;
  int argc_ = 1;
  char name_[32] = "corvane_presenter_x11_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<ImageResource> images_;
  std::unique_ptr<LaserPenController> pen_;
};

TEST_P(OverlayDesktopTest, TheMaskLeavesTheDesktopAsItIsAndTakesEveryClick) {
  corvane::test::X11ClickProbe probe(100, 100, 200, 200);
  ASSERT_TRUE(probe.Ok());
  const ScreenShot before = ShotWhen([](const ScreenShot& s) {
    return Near(s.Pixel(150, 150), {0x20, 0x30, 0x40}, 0) && Near(s.Pixel(1000, 600), DesktopAt(1000, 600), 0);
  });
  Click(150, 150);
  ASSERT_EQ(probe.Presses(5000), 1);

  MaskWindowController mask;
  mask.ShowMaskWindow();
  ASSERT_TRUE(corvane::test::X11Desk::WaitFor([&] {
    const auto masks = corvane::test::WindowsOfClass(display_, MaskWindow::kClassName);
    return masks.size() == 1 && corvane::test::StateOf(display_, masks[0]).mapped;
  }));
  const ScreenShot up;
  Keep(up, "mask");
  EXPECT_EQ(DifferingOutside(up, QRect(), &before), 0);
  Click(150, 150);
  EXPECT_EQ(probe.Presses(1000), 0);

  mask.CloseMaskWindow();
  Click(150, 150);
  EXPECT_EQ(probe.Presses(5000), 1);
}

// Pixels of the spotlight that do not look as they should: inside the frame, its handles and its
// shading the desktop itself (under a compositor behind an alpha of 1); around it (but for the
// tool bar) dark: solid without a compositor, the desktop darkened with one.
int SpotlightFaults(const ScreenShot& shot, const SpotlightWindow& window, bool composited) {
  const QRect spot = window.Spot();
  const QRect inner = spot.adjusted(12, 12, -12, -12);
  int faults = 0;
  for (int y = inner.top(); y <= inner.bottom(); ++y) {
    for (int x = inner.left(); x <= inner.right(); ++x) {
      faults += Near(shot.Pixel(x, y), DesktopAt(x, y), composited ? 1 : 0) ? 0 : 1;
    }
  }
  const QRect clear = spot.united(window.ToolBar()->geometry()).adjusted(-16, -16, 16, 16);
  for (int y = 0; y < kDeskHeight; y += 9) {
    for (int x = 0; x < kDeskWidth; x += 9) {
      if (clear.contains(x, y)) {
        continue;
      }
      const Rgb desktop = DesktopAt(x, y);
      const Rgb dark = composited ? Rgb{desktop.r * 10 / 255, desktop.g * 10 / 255, desktop.b * 10 / 255} : Rgb{};
      faults += Near(shot.Pixel(x, y), dark, composited ? 2 : 0) ? 0 : 1;
    }
  }
  return faults;
}

TEST_P(OverlayDesktopTest, TheSpotShowsTheDesktopAndTheRestIsDark) {
  SpotlightController spotlight;
  SpotlightWindow* window = Open(spotlight);
  ASSERT_NE(window, nullptr);
  const ScreenShot shot = ShotWhen([&](const ScreenShot& s) { return SpotlightFaults(s, *window, GetParam()) == 0; });
  Keep(shot, "spotlight");
  EXPECT_EQ(SpotlightFaults(shot, *window, GetParam()), 0);
}

TEST_P(OverlayDesktopTest, TheSpotFollowsThePointerInsideIt) {
  SpotlightController spotlight;
  SpotlightWindow* window = Open(spotlight);
  ASSERT_NE(window, nullptr);
  // The pointer moves once the spot is on the screen: a move while the window is not yet mapped
  // goes to the desktop below, and the pointer then rests where the spot never hears of it.
  ShotWhen([&](const ScreenShot& s) { return SpotlightFaults(s, *window, GetParam()) == 0; });
  const QPoint inside = window->Spot().center() + QPoint(40, 30);
  PointerTo(inside.x(), inside.y());
  EXPECT_TRUE(corvane::test::X11Desk::WaitFor([&] {
    QApplication::processEvents();
    return window->Spot().center() == inside;
  }));
}

TEST_P(OverlayDesktopTest, AnOpenSpotlightFollowsACompositorThatStartsOrEnds) {
  SpotlightController spotlight;
  SpotlightWindow* window = Open(spotlight);
  ASSERT_NE(window, nullptr);
  ShotWhen([&](const ScreenShot& s) { return SpotlightFaults(s, *window, GetParam()) == 0; });
  ASSERT_TRUE(SwitchCompositor());
  const ScreenShot shot = ShotWhen([&](const ScreenShot& s) { return SpotlightFaults(s, *window, !GetParam()) == 0; });
  Keep(shot, "spotlight_switched");
  EXPECT_EQ(SpotlightFaults(shot, *window, !GetParam()), 0);
}

TEST_P(OverlayDesktopTest, RetainedInkIsAllThatShowsAndClicksAwayFromItReachTheWindowBelow) {
  corvane::test::X11ClickProbe probe(200, 800, 200, 200);
  ASSERT_TRUE(probe.Ok());
  LowestOfAll(probe.window());
  const ScreenShot before = ShotWhen([](const ScreenShot& s) { return Near(s.Pixel(300, 900), {0x20, 0x30, 0x40}, 0); });
  ScreenAnnotation annotation;
  annotation.OnInit(QRect(), 0);
  annotation.OnSetPen(0x0000FF, 8);  // red
  annotation.OnAnnotationDown(600, 540);
  for (int x = 650; x <= 1300; x += 50) {
    annotation.OnAnnotationMove(x, 540);
  }
  annotation.OnAnnotationUp(1300, 540);
  annotation.OnTransparentBackground();
  const ScreenShot shot = ShotWhen([](const ScreenShot& s) {
    return Near(s.Pixel(960, 540), {0xFF, 0, 0}, 8) && Near(s.Pixel(300, 900), {0x20, 0x30, 0x40}, 0);
  });
  Keep(shot, "annotation");
  EXPECT_TRUE(Near(shot.Pixel(960, 540), {0xFF, 0, 0}, 8));
  EXPECT_EQ(DifferingOutside(shot, QRect(590, 530, 721, 21), &before), 0);
  Click(300, 900);
  EXPECT_EQ(probe.Presses(5000), 1);
}

TEST_P(OverlayDesktopTest, WhileWritingAClickDrawsAndNothingBelowHearsIt) {
  corvane::test::X11ClickProbe probe(200, 800, 200, 200);
  ASSERT_TRUE(probe.Ok());
  LowestOfAll(probe.window());
  const ScreenShot before = ShotWhen([](const ScreenShot& s) { return Near(s.Pixel(300, 900), {0x20, 0x30, 0x40}, 0); });
  ScreenAnnotation annotation;
  int presses = 0;
  QObject::connect(&annotation, &ScreenAnnotation::mousePenDown, [&](int, int) { ++presses; });
  annotation.OnInit(QRect(), 0);
  ASSERT_TRUE(corvane::test::X11Desk::WaitFor([&] {
    QApplication::processEvents();
    return annotation.isVisible() && annotation.testAttribute(Qt::WA_Mapped);
  }));
  // Nothing written yet: the desktop as it was (under a compositor behind an alpha of 1).
  const ScreenShot writing;
  Keep(writing, "annotation_writing");
  EXPECT_EQ(DifferingOutside(writing, QRect(), &before, GetParam() ? 1 : 0), 0);
  Click(300, 900);
  ASSERT_TRUE(corvane::test::X11Desk::WaitFor([&] {
    QApplication::processEvents();
    return presses > 0;
  }));
  EXPECT_EQ(probe.Presses(500), 0);
  // The click drew a dot of ink where it was made, and nothing else.
  const ScreenShot dot = ShotWhen([](const ScreenShot& s) { return Near(s.Pixel(300, 900), {0xFF, 0, 0}, 8); });
  Keep(dot, "annotation_dot");
  EXPECT_TRUE(Near(dot.Pixel(300, 900), {0xFF, 0, 0}, 8));
  EXPECT_EQ(DifferingOutside(dot, QRect(290, 890, 21, 21), &before, GetParam() ? 1 : 0), 0);
}

// The phone's pen across 1000 pixels, a point every 10 pixels, each painted before the next comes.
// Without a compositor the window's shape follows the ink segment by segment: the whole stroke
// costs the X server less bitmap than one shape of the whole screen, and shows whole. An undo and
// a clear take ink away in the paint that takes it off the canvas.
TEST_P(OverlayDesktopTest, AStrokeReshapesOnlyItsSegmentsAndUndoAndClearShowAtOnce) {
  const ScreenShot before =
      ShotWhen([](const ScreenShot& s) { return Near(s.Pixel(960, 540), DesktopAt(960, 540), 0); });
  ScreenAnnotation annotation;
  annotation.OnInit(QRect(), 0);
  annotation.OnSetPen(0x0000FF, 8);  // red
  // Shown, and without a compositor shaped for the first time (a whole reshape).
  ASSERT_TRUE(corvane::test::X11Desk::WaitFor([&] {
    QApplication::processEvents();
    if (!annotation.isVisible() || !annotation.testAttribute(Qt::WA_Mapped)) {
      return false;
    }
    int shaped = 0;
    int unused = 0;
    unsigned int size = 0;
    XShapeQueryExtents(display_, static_cast<::Window>(annotation.winId()), &shaped, &unused, &unused, &size, &size,
                       &unused, &unused, &unused, &size, &size);
    return GetParam() || shaped != 0;
  }));

  corvane::test::BitmapTraffic traffic;
  ASSERT_TRUE(traffic.Recording());
  annotation.OnAnnotationDown(400, 300);
  for (int x = 410; x <= 1400; x += 10) {
    annotation.OnAnnotationMove(x, 300);
    QApplication::processEvents();
  }
  annotation.OnAnnotationUp(1400, 300);
  const auto wholeLine = [](const ScreenShot& s, int y) {
    for (int x = 420; x <= 1380; x += 20) {
      if (!Near(s.Pixel(x, y), {0xFF, 0, 0}, 8)) {
        return false;
      }
    }
    return true;
  };
  // The desktop has no black: a black pixel is one the shape shows that the window has not drawn.
  const auto blackAroundTheLine = [](const ScreenShot& s) {
    int black = 0;
    for (int y = 280; y < 320; ++y) {
      for (int x = 380; x < 1420; ++x) {
        black += Near(s.Pixel(x, y), {}, 8) ? 1 : 0;
      }
    }
    return black;
  };
  const ScreenShot line =
      ShotWhen([&](const ScreenShot& s) { return wholeLine(s, 300) && blackAroundTheLine(s) == 0; });
  const long bitmapBytes = traffic.Stop();
  Keep(line, "annotation_stroke");
  EXPECT_TRUE(wholeLine(line, 300));
  EXPECT_EQ(blackAroundTheLine(line), 0);
  const int tolerance = GetParam() ? 1 : 0;  // the writing background: an alpha of 1 under a compositor
  EXPECT_EQ(DifferingOutside(line, QRect(390, 290, 1021, 21), &before, tolerance), 0);
  const long wholeScreen = (kDeskWidth + 7) / 8 * kDeskHeight;
  if (GetParam()) {
    EXPECT_EQ(bitmapBytes, 0);
  } else {
    EXPECT_GT(bitmapBytes, 0);
    EXPECT_LT(bitmapBytes, wholeScreen) << "a whole shape is " << wholeScreen << " bytes";
  }

  annotation.OnAnnotationDown(400, 700);
  annotation.OnAnnotationMove(800, 700);
  annotation.OnAnnotationUp(800, 700);
  const ScreenShot both = ShotWhen([](const ScreenShot& s) { return Near(s.Pixel(600, 700), {0xFF, 0, 0}, 8); });
  ASSERT_TRUE(Near(both.Pixel(600, 700), {0xFF, 0, 0}, 8));
  // Without a compositor the screen shows the change once the window has painted `area`; with one,
  // once the compositor has drawn it.
  PaintedArea paints;
  annotation.installEventFilter(&paints);
  const auto shotAfterPaint = [&](const QRect& area, const std::function<bool(const ScreenShot&)>& ready) {
    paints.painted = QRegion();
    EXPECT_TRUE(corvane::test::X11Desk::WaitFor([&] {
      QApplication::processEvents();
      return paints.painted.contains(area);
    }));
    return GetParam() ? ShotWhen(ready) : ScreenShot();
  };
  annotation.OnUndoRedo(-1);
  const ScreenShot afterUndo =
      shotAfterPaint(QRect(400, 696, 400, 8),
                     [](const ScreenShot& s) { return Near(s.Pixel(600, 700), DesktopAt(600, 700), 1); });
  Keep(afterUndo, "annotation_undone");
  EXPECT_TRUE(wholeLine(afterUndo, 300));
  EXPECT_EQ(DifferingOutside(afterUndo, QRect(390, 290, 1021, 21), &before, tolerance), 0);
  annotation.OnClear();
  const ScreenShot cleared =
      shotAfterPaint(QRect(400, 296, 1000, 8),
                     [](const ScreenShot& s) { return Near(s.Pixel(960, 300), DesktopAt(960, 300), 1); });
  Keep(cleared, "annotation_cleared");
  EXPECT_EQ(DifferingOutside(cleared, QRect(), &before, tolerance), 0);
}

TEST_P(OverlayDesktopTest, OnlyThePensPixelsDifferFromTheDesktop) {
  const QImage point = ShowPointPen();
  ASSERT_FALSE(point.isNull()) << "the build draws the cursor pictures";
  const QRect picture(500 - point.width() / 2, 500 - point.height() / 2, point.width(), point.height());
  const ScreenShot shot = ShotWhen([&](const ScreenShot& s) {
    return !Near(s.Pixel(picture.center().x(), picture.center().y()), DesktopAt(500, 500), 0);
  });
  Keep(shot, "laser_pen");
  EXPECT_EQ(DifferingOutside(shot, picture), 0);
  int seeThroughShown = 0;
  for (int y = 0; y < point.height(); ++y) {
    for (int x = 0; x < point.width(); ++x) {
      const int sx = picture.left() + x;
      const int sy = picture.top() + y;
      seeThroughShown += qAlpha(point.pixel(x, y)) == 0 && !Near(shot.Pixel(sx, sy), DesktopAt(sx, sy), 0) ? 1 : 0;
    }
  }
  EXPECT_EQ(seeThroughShown, 0);

  // The trail pen: the trail and the cursor picture at its head, nothing else.
  pen_->OpenLaserPen(4);
  pen_->ShowLaserPen(true, 300, 700);
  for (int x = 400; x <= 900; x += 100) {
    pen_->MoveLaserPen(x, 700);
  }
  const QImage cursor(":/Corvane/Resources/Corvane/laser_pen_cursor.png");
  const int reach = std::max({cursor.width(), cursor.height(), 16});
  const ScreenShot trail = ShotWhen([](const ScreenShot& s) { return !Near(s.Pixel(850, 700), DesktopAt(850, 700), 0); });
  Keep(trail, "laser_trail");
  EXPECT_FALSE(Near(trail.Pixel(850, 700), DesktopAt(850, 700), 0));
  EXPECT_EQ(DifferingOutside(trail, QRect(300 - reach, 700 - reach, 600 + 2 * reach, 2 * reach)), 0);
}

TEST_P(OverlayDesktopTest, AnOpenPenFollowsACompositorThatStartsOrEnds) {
  const QImage point = ShowPointPen();
  ASSERT_FALSE(point.isNull()) << "the build draws the cursor pictures";
  const QPoint corner(500 - point.width() / 2, 500 - point.height() / 2);
  // The picture's faint pixels (alpha 1 to 127) that the screen shows: blended under a compositor,
  // left out of the window's shape without one.
  const auto faintShown = [&](const ScreenShot& shot) {
    int shown = 0;
    for (int y = 0; y < point.height(); ++y) {
      for (int x = 0; x < point.width(); ++x) {
        const int alpha = qAlpha(point.pixel(x, y));
        const QPoint at = corner + QPoint(x, y);
        shown += alpha > 0 && alpha <= 127 && !Near(shot.Pixel(at.x(), at.y()), DesktopAt(at.x(), at.y()), 0) ? 1 : 0;
      }
    }
    return shown;
  };
  const auto looksComposited = [&](const ScreenShot& shot, bool composited) {
    const bool centreShown = !Near(shot.Pixel(500, 500), DesktopAt(500, 500), 0);
    return centreShown && (faintShown(shot) > 0) == composited;
  };
  ASSERT_TRUE(looksComposited(ShotWhen([&](const ScreenShot& s) { return looksComposited(s, GetParam()); }),
                              GetParam()));
  ASSERT_TRUE(SwitchCompositor());
  const ScreenShot shot = ShotWhen([&](const ScreenShot& s) { return looksComposited(s, !GetParam()); });
  Keep(shot, "laser_pen_switched");
  EXPECT_TRUE(looksComposited(shot, !GetParam()));
}

TEST_P(OverlayDesktopTest, ACompositorStartingOrEndingUnderTheMaskNeverShowsABlackScreen) {
  MaskWindowController mask;
  mask.ShowMaskWindow();
  // Screenshots all along, each reduced to its count of black pixels (the desktop has none).
  std::atomic<bool> stop{false};
  std::atomic<int> shots{0};
  std::atomic<int> blackShots{0};
  std::thread shooter([&] {
    while (!stop) {
      const ScreenShot shot;
      int black = 0;
      for (int y = 0; y < kDeskHeight; y += 8) {
        for (int x = 0; x < kDeskWidth; x += 8) {
          black += Near(shot.Pixel(x, y), {}, 8) ? 1 : 0;
        }
      }
      blackShots += shot.Ok() && black > 0 ? 1 : 0;
      ++shots;
    }
  });
  const auto shotsAfter = [&](int more) {
    const int from = shots;
    return corvane::test::X11Desk::WaitFor([&] { return shots >= from + more; }, std::chrono::seconds(60));
  };
  EXPECT_TRUE(shotsAfter(3));
  EXPECT_TRUE(SwitchCompositor());
  EXPECT_TRUE(shotsAfter(10));
  stop = true;
  shooter.join();
  EXPECT_EQ(blackShots, 0) << "of " << shots << " screenshots";
  mask.CloseMaskWindow();
}

INSTANTIATE_TEST_SUITE_P(Desktops, OverlayDesktopTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithACompositor") : std::string("WithoutACompositor");
                         });

// A click on the spotlight that nothing takes becomes a touch, for which Qt makes a touch device
// that outlives its application object: a second application object in the process that does
// the same finds it freed. So the case runs once in a process, on the desktop without a
// compositing manager.
using SpotlightKeyboardTest = OverlayDesktopTest;

// No window manager gives an override-redirect window the keyboard: a click on the spotlight takes
// it from the focused window, so that Escape closes the spotlight.
TEST_P(SpotlightKeyboardTest, AClickGivesTheSpotlightTheKeyboardAndEscapeClosesIt) {
  const ::Window other = desk_->MakeWindow("CorvaneTestOther", 0);
  ASSERT_TRUE(corvane::test::X11Desk::WaitFor([&] { return desk_->Focus() == other; }));
  SpotlightController spotlight;
  SpotlightWindow* window = Open(spotlight);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(corvane::test::X11Desk::WaitFor([&] {
    QApplication::processEvents();
    return window->windowHandle() != nullptr && window->windowHandle()->isExposed();
  }));
  Click(960, 540);
  EXPECT_TRUE(corvane::test::X11Desk::WaitFor([&] {
    QApplication::processEvents();
    return desk_->Focus() == static_cast<::Window>(window->winId());
  }));
  std::string output;
  ASSERT_EQ(platform::CommandOutput::Run(corvane::test::X11Desk::kXdotool, {"key", "Escape"}, 256, 10000, output), 0);
  EXPECT_TRUE(corvane::test::X11Desk::WaitFor([&] {
    QApplication::processEvents();
    return !window->isVisible();
  }));
}

INSTANTIATE_TEST_SUITE_P(Openbox, SpotlightKeyboardTest, ::testing::Values(false));

}  // namespace
