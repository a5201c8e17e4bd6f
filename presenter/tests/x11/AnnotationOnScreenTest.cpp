#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QScreen>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "phone/tests/RecordingPhone.h"
#include "phone/tests/TestPackets.h"
#include "presenter/annotation/AnnotationController.h"
#include "presenter/annotation/AnnotationProtocolHandler.h"
#include "presenter/annotation/ScreenAnnotation.h"
#include "tests/support/CompositeManager.h"
#include "tests/support/X11ClickProbe.h"
#include "tests/support/X11ScreenPixels.h"
#include "tests/support/X11TestPointer.h"
#include "tests/support/XcbApplication.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using corvane::test::X11ScreenPixels;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The phone's annotation handler driving the program's controller, as start-up wires them.
AnnotationProtocolHandler::Controller Bound(AnnotationController& a) {
  AnnotationProtocolHandler::Controller c;
  c.startAnnotation = [&a](bool retain) { return a.StartAnnotation(retain); };
  c.startAnnotationWithPen = [&a](uint32_t color, int width, bool retain) {
    return a.StartAnnotationWithPen(color, width, retain);
  };
  c.closeAnnotation = [&a] { a.CloseAnnotation(); };
  c.setPenColor = [&a](uint32_t color) { a.SetPenColor(color); };
  c.setPenWidth = [&a](int width) { a.SetPenWidth(width); };
  c.clearWriting = [&a] { a.ClearWriting(); };
  c.enableWriting = [&a](bool enable) { a.EnableWriting(enable); };
  c.undoredo = [&a](int step) { a.UndoRedo(step); };
  c.penDown = [&a](int x, int y, int kind) { a.PenDown(x, y, kind); };
  c.penMove = [&a](int x, int y, int kind) { a.PenMove(x, y, kind); };
  c.penUp = [&a](int x, int y, int kind) { a.PenUp(x, y, kind); };
  c.isSlideShowing = [] { return false; };
  c.stopAnnotation = [&a] { a.StopAnnotation(); };
  return c;
}

// A 1920 x 1080 X server with a compositing manager and no window manager; the phone's commands
// reach the program's annotation controller through the phone's handler, on a worker thread as the
// packet worker calls it, while this (GUI) thread runs Qt's loop.
class AnnotationOnScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed() || !corvane::test::CompositeManager::Installed()) {
      GTEST_SKIP() << "Xvfb or xcompmgr is not installed";
    }
    ASSERT_TRUE(xvfb_.Start("1920x1080"));
    ASSERT_TRUE(compositor_.Start());
    app_ = corvane::test::MakeXcbApplication(argc_, argv_);
    WidgetFactory::WindowMakers makers;
    makers.screenAnnotation = [] { return new ScreenAnnotation(); };
    Singleton<WidgetFactory>::Instance()->SetWindowMakers(makers);
    controller_ = Singleton<AnnotationController>::Instance();
    controller_->UsePhone(phone_);
    handler_ = std::make_unique<AnnotationProtocolHandler>(Bound(*controller_), phone_);
  }

  void TearDown() override {
    if (controller_ != nullptr) {
      controller_->StopAnnotation();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  // Runs on a worker while Qt's loop runs here.
  void FromWorker(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      work();
      done = true;
    });
    Pump([&] { return done.load(); });
    worker.join();
  }

  // Qt's loop until `done` or a generous bound.
  static bool Pump(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }

  // Settles the loop, then reads the screen until `expected` holds (or a bound passes).
  X11ScreenPixels ScreenWhen(const std::function<bool(const X11ScreenPixels&)>& expected) {
    X11ScreenPixels screen;
    Pump([&] { return screen.Grab() && expected(screen); });
    return screen;
  }

  void Json(const std::string& text) {
    FromWorker([&] {
      handler_->HandleJsonPacket(MakeJsonCommand(text, "10.0.0.2"));
    });
  }
  void Pen(uint8_t command, int x, int y) {
    FromWorker([&] {
      handler_->HandleBytePacket(MakePacket({0, command, static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x),
                                             static_cast<uint8_t>(y >> 8), static_cast<uint8_t>(y)},
                                            "10.0.0.2"));
    });
  }
  // A phone stroke along row 32768 from `from` to `to`, moving in steps.
  void PhoneLine(int from, int to) {
    Pen(0xD1, from, 32768);
    for (int x = from; x < to; x += 2048) {
      Pen(0xD2, x, 32768);
    }
    Pen(0xD2, to, 32768);
    Pen(0xD3, to, 32768);
  }

  std::string LastState() {
    std::string state;
    for (const RecordingPhone::Sent& sent : phone_.Take()) {
      if (sent.json["cmd"].asInt() == 20) {
        state = sent.json["state"].asString();
      }
    }
    return state;
  }

  // A copy of the screen for a person to look at, when CORVANE_TEST_SCREENSHOTS names a folder.
  static void Keep(const X11ScreenPixels& screen, const char* name) {
    const char* folder = std::getenv("CORVANE_TEST_SCREENSHOTS");
    if (folder == nullptr) {
      return;
    }
    QImage image(screen.Width(), screen.Height(), QImage::Format_RGB32);
    for (int y = 0; y < screen.Height(); ++y) {
      for (int x = 0; x < screen.Width(); ++x) {
        image.setPixel(x, y, 0xFF000000u | screen.At(x, y));
      }
    }
    image.save(QDir(folder).filePath(QString(name) + ".png"));
  }

  static std::vector<ScreenAnnotation*> Windows() {
    std::vector<ScreenAnnotation*> out;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* window = qobject_cast<ScreenAnnotation*>(widget)) {
        out.push_back(window);
      }
    }
    return out;
  }

  corvane::test::XvfbDisplay xvfb_;
  corvane::test::CompositeManager compositor_;
  int argc_ = 1;
  char name_[24] = "corvane_presenter";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
  RecordingPhone phone_;
  AnnotationController* controller_ = nullptr;
  std::unique_ptr<AnnotationProtocolHandler> handler_;
};

TEST_F(AnnotationOnScreenTest, ThePhonesPenDrawsRedAcrossTheScreenAndUndoTakesItAway) {
  Json(R"({"act":6,"cmd":0,"color":16711680,"penwidth":8})");
  EXPECT_EQ(LastState(), "on");
  ASSERT_EQ(Windows().size(), 1u);
  ScreenAnnotation* window = Windows()[0];
  ASSERT_TRUE(Pump([&] { return window->isVisible(); }));
  EXPECT_EQ(window->geometry(), QRect(0, 0, kWidth, kHeight));

  PhoneLine(16384, 49151);
  // The window may still be drawing the last moves: wait for both ends.
  const X11ScreenPixels drawn =
      ScreenWhen([](const X11ScreenPixels& s) { return s.IsRed(485, 540) && s.IsRed(1430, 540); });
  Keep(drawn, "phone_stroke");
  for (int x = 485; x <= 1430; x += 35) {
    EXPECT_TRUE(drawn.IsRed(x, 540)) << x;
  }
  EXPECT_FALSE(drawn.IsRed(960, 560));
  EXPECT_FALSE(drawn.IsRed(400, 540));

  Json(R"({"act":6,"cmd":8,"step":-1})");
  const X11ScreenPixels undone = ScreenWhen([](const X11ScreenPixels& s) { return !s.IsRed(960, 540); });
  Keep(undone, "phone_stroke_undone");
  EXPECT_FALSE(undone.IsRed(960, 540));
  EXPECT_FALSE(undone.IsRed(600, 540));
}

TEST_F(AnnotationOnScreenTest, AMouseDragDrawsAndGoesToThePhoneAsPenBytes) {
  Json(R"({"act":6,"cmd":0,"color":16711680,"penwidth":8})");
  ASSERT_EQ(Windows().size(), 1u);
  ASSERT_TRUE(Pump([&] { return Windows()[0]->isVisible(); }));
  phone_.Take();

  corvane::test::X11TestPointer pointer;
  ASSERT_TRUE(pointer.Ok());
  std::vector<std::vector<uint8_t>> pens;
  // Each pointer step waits until the window has reported it to the phone.
  const auto reported = [&] {
    const size_t before = pens.size();
    return Pump([&] {
      for (RecordingPhone::Sent& sent : phone_.Take()) {
        if (sent.how == "udp") {
          pens.push_back(sent.bytes);
        }
      }
      return pens.size() > before;
    });
  };
  pointer.MoveTo(960, 540);
  pointer.Press();
  ASSERT_TRUE(reported());
  for (int x = 980; x <= 1200; x += 20) {
    pointer.MoveTo(x, 540);
    ASSERT_TRUE(reported()) << x;
  }
  pointer.Release();
  ASSERT_TRUE(reported());
  const X11ScreenPixels screen = ScreenWhen([](const X11ScreenPixels& s) { return s.IsRed(1050, 540); });
  Keep(screen, "mouse_stroke");
  EXPECT_TRUE(screen.IsRed(1050, 540));

  ASSERT_EQ(pens.size(), 14u);  // the press, twelve moves, the release
  EXPECT_EQ(pens.front(), (std::vector<uint8_t>{0xD1, 0x7F, 0xFF, 0x7F, 0xFF}));  // (32767, 32767)
  for (size_t i = 1; i + 1 < pens.size(); ++i) {
    EXPECT_EQ(pens[i][0], 0xD2) << i;
  }
  EXPECT_EQ(pens.back(), (std::vector<uint8_t>{0xD3, 0x9F, 0xFF, 0x7F, 0xFF}));  // (40959, 32767)
}

TEST_F(AnnotationOnScreenTest, RetainedInkStaysAndOnlyTheInkCatchesClicksAboveAProbeWindow) {
  corvane::test::X11ClickProbe probe(0, 0, kWidth, kHeight);
  ASSERT_TRUE(probe.Ok());
  Json(R"({"act":6,"cmd":0,"color":16711680,"penwidth":8,"retain":1})");
  ASSERT_EQ(Windows().size(), 1u);
  ASSERT_TRUE(Pump([&] { return Windows()[0]->isVisible(); }));
  PhoneLine(16384, 49151);
  Json(R"({"act":6,"cmd":1})");
  EXPECT_EQ(LastState(), "off");
  ScreenAnnotation* window = Windows()[0];
  ASSERT_TRUE(Pump([&] { return !window->Engine().IsWritingEnabled(); }));
  const X11ScreenPixels kept =
      ScreenWhen([](const X11ScreenPixels& s) { return s.IsRed(960, 540) && s.At(200, 200) == 0x203040u; });
  Keep(kept, "retained_over_probe");
  EXPECT_TRUE(kept.IsRed(960, 540));
  // The see-through part shows the probe below.
  EXPECT_EQ(kept.At(200, 200), 0x203040u);

  corvane::test::X11TestPointer pointer;
  pointer.MoveTo(200, 200);  // no ink here
  pointer.Press();
  pointer.Release();
  EXPECT_EQ(probe.Presses(5000), 1);
  pointer.MoveTo(960, 540);  // ink
  pointer.Press();
  pointer.Release();
  EXPECT_EQ(probe.Presses(1000), 0);
}

TEST_F(AnnotationOnScreenTest, WithoutRetainClosingRemovesTheOverlay) {
  corvane::test::X11ClickProbe probe(0, 0, kWidth, kHeight);
  Json(R"({"act":6,"cmd":0,"color":16711680,"penwidth":8})");
  ASSERT_EQ(Windows().size(), 1u);
  PhoneLine(16384, 49151);
  ScreenWhen([](const X11ScreenPixels& s) { return s.IsRed(960, 540); });
  Json(R"({"act":6,"cmd":1})");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Windows().empty());
  const X11ScreenPixels screen = ScreenWhen([](const X11ScreenPixels& s) { return !s.IsRed(960, 540); });
  EXPECT_FALSE(screen.IsRed(960, 540));
  corvane::test::X11TestPointer pointer;
  pointer.MoveTo(960, 540);
  pointer.Press();
  pointer.Release();
  EXPECT_EQ(probe.Presses(5000), 1);
}

TEST_F(AnnotationOnScreenTest, WithoutAWindowManagerTheOverlayIsOneWindowOnTopOfTheScreen) {
  corvane::test::X11ClickProbe probe(0, 0, kWidth, kHeight);
  Json(R"({"act":6,"cmd":0,"color":16711680,"penwidth":8})");
  Json(R"({"act":6,"cmd":0,"color":16711680,"penwidth":8})");
  ASSERT_EQ(Windows().size(), 1u);
  ScreenAnnotation* window = Windows()[0];
  ASSERT_TRUE(Pump([&] { return window->isVisible(); }));

  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const auto topmost = [&] {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    Window top = 0;
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
        top = children[i];
      }
    }
    XFree(children);
    return top;
  };
  const Window overlay = static_cast<Window>(window->winId());
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(display, overlay, &attributes));
  EXPECT_EQ(QRect(attributes.x, attributes.y, attributes.width, attributes.height), QRect(0, 0, kWidth, kHeight));
  EXPECT_EQ(topmost(), overlay);

  // Another window comes forward: the overlay is raised over it again, on its own and at the slide
  // show's next move.
  probe.Raise();
  Pump([&] { return topmost() == overlay; });
  EXPECT_EQ(topmost(), overlay);
  probe.Raise();
  FromWorker([&] { controller_->BringTop(); });
  Pump([&] { return topmost() == overlay; });
  EXPECT_EQ(topmost(), overlay);
  XCloseDisplay(display);
}

TEST_F(AnnotationOnScreenTest, SlidePacketsLandOnTheShowsArea) {
  struct Case {
    const char* name;
    RECT area;
    int x, y;
    QPoint dot;
  } cases[] = {
      {"show area", {240, 0, 1680, 1080}, 0, 0, {243, 3}},
      {"show without a window", {}, 32768, 32768, {960, 540}},
  };
  for (const Case& c : cases) {
    AnnotationController::Sources sources;
    sources.isSlideShowing = [] { return true; };
    sources.slideShowRect = [&c] { return c.area; };
    sources.currentSlide = [] { return 1; };
    AnnotationController show(sources);
    show.UsePhone(phone_);
    FromWorker([&] {
      show.StartAnnotationWithPen(0x0000FF, 12, false);
      show.PenDown(c.x, c.y, 1);
      show.PenUp(c.x, c.y, 1);
    });
    const X11ScreenPixels screen =
        ScreenWhen([&](const X11ScreenPixels& s) { return s.IsRed(c.dot.x(), c.dot.y()); });
    Keep(screen, c.name[5] == 'a' ? "slide_area_dot" : "slide_no_window_dot");
    EXPECT_TRUE(screen.IsRed(c.dot.x(), c.dot.y())) << c.name;
    FromWorker([&] { show.StopAnnotation(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
