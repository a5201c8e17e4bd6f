#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "core/gui/GuiThreadCall.h"

#include "phone/tests/TestPackets.h"
#include "presenter/annotation/AnnotationProtocolHandler.h"
#include "presenter/annotation/PenBacklog.h"
#include "presenter/annotation/UndoBacklog.h"
#include "presenter/tests/AnnotationScene.h"

namespace {

using corvane::test::AnnotationScene;
using corvane::test::PumpUntil;

// What the controller is told about the slide show and the whiteboard program.
struct Show {
  bool running = false;
  RECT area;
  int slide = 0;
  bool whiteboard = false;
  int whiteboardPage = 0;
};

AnnotationController::Sources SourcesOf(const Show& show) {
  AnnotationController::Sources s;
  s.isSlideShowing = [&show] { return show.running; };
  s.slideShowRect = [&show] { return show.area; };
  s.currentSlide = [&show] { return show.slide; };
  s.whiteboardPage = [&show](int& page) {
    page = show.whiteboardPage;
    return show.whiteboard;
  };
  return s;
}

class AnnotationControllerTest : public ::testing::Test, public AnnotationScene {
 protected:
  AnnotationControllerTest() : controller_(SourcesOf(show_)) {
    screen_ = QGuiApplication::primaryScreen()->size();
  }
  ~AnnotationControllerTest() override {
    controller_.StopAnnotation();
    FlushDeletes();
  }

  ScreenAnnotation* Window() {
    const auto windows = Windows();
    return windows.size() == 1 ? windows[0] : nullptr;
  }

  // Waits until the shown window's canvas covers the screen.
  ScreenAnnotation* ShownWindow() {
    ScreenAnnotation* window = Window();
    if (window == nullptr || !PumpUntil([&] { return window->Engine().Canvas().size() == screen_; })) {
      return nullptr;
    }
    return window;
  }

  void PhoneDot(int x, int y, int kind) {
    controller_.PenDown(x, y, kind);
    controller_.PenUp(x, y, kind);
  }

  Show show_;
  AnnotationController controller_;
  QSize screen_;
};

TEST_F(AnnotationControllerTest, PhonePointsMapOntoTheScreenOrTheSlideShow) {
  const int w = screen_.width();
  const int h = screen_.height();
  struct Case {
    const char* name;
    bool running;
    RECT area;
    int x, y, kind;
    QPoint expected;
  } cases[] = {
      {"origin", false, {}, 0, 0, 0, {0, 0}},
      {"far corner, one past the edge", false, {}, 65535, 65535, 0, {w, h}},
      {"middle", false, {}, 32768, 32768, 0, {w / 2, h / 2}},
      {"slide show origin", true, {100, 50, 700, 550}, 0, 0, 1, {100, 50}},
      {"slide show far corner", true, {100, 50, 700, 550}, 65535, 65535, 1, {700, 550}},
      {"screen packet during a show", true, {100, 50, 700, 550}, 0, 0, 0, {0, 0}},
      {"show without a window maps the screen", true, {}, 32768, 32768, 1, {w / 2, h / 2}},
      {"values beyond the scale are kept to it", false, {}, 70000, -4, 0, {w, 0}},
  };
  for (const Case& c : cases) {
    show_.running = c.running;
    show_.area = c.area;
    ASSERT_TRUE(controller_.StartAnnotation(false)) << c.name;
    EXPECT_EQ(controller_.PhoneToScreen(c.x, c.y, c.kind == 1), c.expected) << c.name;
  }
}

TEST_F(AnnotationControllerTest, ScreenPointsMapBackToThePhoneWithinItsScale) {
  struct Case {
    const char* name;
    bool running;
    RECT area;
    QPoint screen;
    QPoint phone;
  } cases[] = {
      {"middle", false, {}, {screen_.width() / 2, screen_.height() / 2}, {32767, 32767}},
      {"origin", false, {}, {0, 0}, {0, 0}},
      {"beyond the screen", false, {}, {-5, 100000}, {0, 65535}},
      {"slide show", true, {100, 50, 700, 550}, {100, 550}, {0, 65535}},
      {"show without a window", true, {}, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    show_.running = c.running;
    show_.area = c.area;
    ASSERT_TRUE(controller_.StartAnnotation(false)) << c.name;
    EXPECT_EQ(controller_.ScreenToPhone(c.screen.x(), c.screen.y()), c.phone) << c.name;
  }
}

TEST_F(AnnotationControllerTest, TheStartPageIsTheSlideOrTheWhiteboardPage) {
  struct Case {
    const char* name;
    bool running;
    int slide;
    bool whiteboard;
    int whiteboardPage;
    int page;
    bool pagesCleared;
  } cases[] = {
      {"slide", true, 4, true, 9, 4, false},
      {"whiteboard", false, 4, true, 7, 7, false},
      {"nothing known", false, 4, false, 7, 0, true},
      {"slide 0", true, 0, false, 0, 0, true},
  };
  for (const Case& c : cases) {
    show_ = Show{c.running, {}, c.slide, c.whiteboard, c.whiteboardPage};
    int cleared = 0;
    QMetaObject::Connection counting =
        QObject::connect(&controller_, &AnnotationController::clearAnnotationPages, [&] { ++cleared; });
    ASSERT_TRUE(controller_.StartAnnotation(false)) << c.name;
    QObject::disconnect(counting);
    ASSERT_NE(ShownWindow(), nullptr) << c.name;
    EXPECT_EQ(Window()->CurrentPage(), c.page) << c.name;
    EXPECT_EQ(cleared, c.pagesCleared ? 1 : 0) << c.name;
  }
}

TEST_F(AnnotationControllerTest, WithoutSourcesAStartWritesOverTheScreenUntilSourcesAreHandedIn) {
  AnnotationController bare;
  show_ = Show{true, {100, 50, 700, 550}, 4, false, 0};
  ASSERT_TRUE(bare.StartAnnotation(false));
  ASSERT_NE(ShownWindow(), nullptr);
  EXPECT_EQ(Window()->CurrentPage(), 0);
  EXPECT_EQ(bare.PhoneToScreen(0, 0, true), QPoint(0, 0));

  bare.UseSources(SourcesOf(show_));
  ASSERT_TRUE(bare.StartAnnotation(false));
  EXPECT_EQ(Window()->CurrentPage(), 4);
  EXPECT_EQ(bare.PhoneToScreen(0, 0, true), QPoint(100, 50));
  bare.StopAnnotation();
  FlushDeletes();
}

TEST_F(AnnotationControllerTest, StartingTwiceKeepsOneWindowAndItsStrokes) {
  ASSERT_TRUE(controller_.StartAnnotationWithPen(0x0000FF, 8, false));
  ScreenAnnotation* window = ShownWindow();
  ASSERT_NE(window, nullptr);
  controller_.PenDown(16384, 32768, 0);
  controller_.PenMove(32768, 32768, 0);
  controller_.PenUp(49151, 32768, 0);
  const int y = screen_.height() / 2;
  ASSERT_TRUE(Red(*window, screen_.width() / 2, y));

  ASSERT_TRUE(controller_.StartAnnotation(false));
  ASSERT_EQ(ShownWindow(), window);
  EXPECT_TRUE(Red(*window, screen_.width() / 2, y));
}

TEST_F(AnnotationControllerTest, CommandsBeforeAStartOrAfterAStopChangeNothing) {
  const auto everything = [&] {
    controller_.PenDown(100, 100, 0);
    controller_.PenMove(30000, 100, 1);
    controller_.PenUp(60000, 100, 0);
    controller_.SetPenColor(0xFF);
    controller_.SetPenWidth(-1);
    controller_.ClearWriting();
    controller_.EnableWriting(true);
    controller_.UndoRedo(-1);
    controller_.SetPage(3);
    controller_.BringTop();
    controller_.ShowAnnotation();
    controller_.ShowCloseButton();
    controller_.CloseAnnotation();
  };
  everything();
  EXPECT_TRUE(Windows().empty());

  ASSERT_TRUE(controller_.StartAnnotation(false));
  ASSERT_NE(ShownWindow(), nullptr);
  controller_.StopAnnotation();
  FlushDeletes();
  EXPECT_TRUE(Windows().empty());
  everything();
  FlushDeletes();
  EXPECT_TRUE(Windows().empty());

  ASSERT_TRUE(controller_.StartAnnotationWithPen(0x0000FF, 8, false));  // the next start works
  ScreenAnnotation* window = ShownWindow();
  ASSERT_NE(window, nullptr);
  PhoneDot(32768, 32768, 0);
  EXPECT_TRUE(Red(*window, screen_.width() / 2, screen_.height() / 2));
}

TEST_F(AnnotationControllerTest, ClosingWithRetainKeepsTheStrokesElseTheWindowGoes) {
  for (const bool retain : {true, false}) {
    ASSERT_TRUE(controller_.StartAnnotationWithPen(0x0000FF, 8, retain));
    QPointer<ScreenAnnotation> window = ShownWindow();
    ASSERT_FALSE(window.isNull());
    PhoneDot(32768, 32768, 0);
    controller_.CloseAnnotation();
    FlushDeletes();
    EXPECT_EQ(window.isNull(), !retain) << retain;
    if (retain) {
      EXPECT_TRUE(window->isVisible());
      EXPECT_FALSE(window->Engine().IsWritingEnabled());
      EXPECT_TRUE(Red(*window, screen_.width() / 2, screen_.height() / 2));
    }
  }
}

TEST_F(AnnotationControllerTest, TheSlideShowAreaLimitsInputAndTakesSlidePackets) {
  show_ = Show{true, {100, 50, 700, 550}, 2, false, 0};
  ASSERT_TRUE(controller_.StartAnnotationWithPen(0x0000FF, 8, false));
  ScreenAnnotation* window = ShownWindow();
  ASSERT_NE(window, nullptr);
  PhoneDot(0, 0, 1);
  EXPECT_TRUE(Red(*window, 101, 51));
  PhoneDot(1000, 1000, 0);  // a screen packet outside the show's area
  EXPECT_FALSE(Inked(*window, 1, 1));
}

TEST_F(AnnotationControllerTest, AStartFromAnotherThreadMakesTheWindowOnTheGuiThread) {
  std::atomic<bool> done{false};
  std::atomic<bool> started{false};
  std::thread worker([&] {
    started = controller_.StartAnnotationWithPen(0x00FF00, 10, false);
    controller_.PenDown(32768, 32768, 0);
    controller_.PenUp(32768, 32768, 0);
    done = true;
  });
  const bool finished = PumpUntil([&] { return done.load(); });
  worker.join();
  ASSERT_TRUE(finished);
  EXPECT_TRUE(started);
  ScreenAnnotation* window = ShownWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->thread(), QCoreApplication::instance()->thread());
  ASSERT_TRUE(PumpUntil([&] { return Inked(*window, screen_.width() / 2, screen_.height() / 2); }));
  EXPECT_EQ(qGreen(window->Engine().Canvas().pixel(screen_.width() / 2, screen_.height() / 2)), 255);
}

TEST_F(AnnotationControllerTest, ALockedCallOnTheGuiThreadWhileAStartWaitsForItIsDroppedNotDeadlocked) {
  std::atomic<bool> calledWhileWaiting{false};
  WidgetFactory::WindowMakers makers;
  makers.screenAnnotation = [&] {
    controller_.PenDown(100, 100, 0);  // the worker holds the controller and waits for this thread
    controller_.SetPenWidth(12);
    calledWhileWaiting = true;
    return new ScreenAnnotation();
  };
  Singleton<WidgetFactory>::Instance()->SetWindowMakers(makers);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    controller_.StartAnnotation(false);
    done = true;
  });
  const bool finished = PumpUntil([&] { return done.load(); });
  worker.join();
  ASSERT_TRUE(finished);
  EXPECT_TRUE(calledWhileWaiting);
  EXPECT_NE(ShownWindow(), nullptr);
}

// The phone's annotation handler drives this controller, as start-up binds it to the program's.
AnnotationProtocolHandler::Controller Bound(AnnotationController& a, const Show& show) {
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
  c.isSlideShowing = [&show] { return show.running; };
  c.stopAnnotation = [&a] { a.StopAnnotation(); };
  return c;
}

class AnnotationFromThePhoneTest : public AnnotationControllerTest {
 protected:
  AnnotationFromThePhoneTest() : handler_(Bound(controller_, show_), phone) {}

  void Json(const std::string& text) {
    handler_.HandleJsonPacket(MakeJsonCommand(text, "10.0.0.2"));
  }
  void Pen(uint8_t command, int x, int y) {
    handler_.HandleBytePacket(MakePacket({0, command, static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x),
                                          static_cast<uint8_t>(y >> 8), static_cast<uint8_t>(y)},
                                         "10.0.0.2"));
  }
  std::string State() {
    for (const RecordingPhone::Sent& sent : phone.Take()) {
      if (sent.json["cmd"].asInt() == 20) {
        return sent.json["state"].asString();
      }
    }
    return "";
  }
  // The red run along row `y`, as [first, last]; (-1, -1) without red.
  std::pair<int, int> RedRun(const ScreenAnnotation& window, int y) {
    int first = -1;
    int last = -1;
    for (int x = 0; x < screen_.width(); ++x) {
      if (Red(window, x, y)) {
        first = first < 0 ? x : first;
        last = x;
      }
    }
    return {first, last};
  }

  AnnotationProtocolHandler handler_;
};

TEST_F(AnnotationFromThePhoneTest, APenStrokeDrawsRedAcrossTheMiddleUndoTakesItAwayAndRedoBringsItBack) {
  Pen(0xD1, 100, 100);  // before a start: nothing
  Pen(0xD3, 100, 100);
  EXPECT_TRUE(Windows().empty());

  Json(R"({"act":6,"cmd":0,"color":16711680,"penwidth":8})");
  EXPECT_EQ(State(), "on");
  ScreenAnnotation* window = ShownWindow();
  ASSERT_NE(window, nullptr);
  Pen(0xD1, 16384, 32768);
  Pen(0xD2, 32768, 32768);
  Pen(0xD3, 49151, 32768);
  const int y = screen_.height() / 2;
  const auto [first, last] = RedRun(*window, y);
  // From a quarter of the width to three quarters, where the pen was lifted.
  EXPECT_NEAR(first, screen_.width() / 4 - 4, 2);
  EXPECT_NEAR(last, screen_.width() * 3 / 4 + 4, 3);

  Json(R"({"act":6,"cmd":8,"step":-1})");
  EXPECT_EQ(RedRun(*window, y), std::make_pair(-1, -1));
  Json(R"({"act":6,"cmd":8,"step":1})");  // redone
  EXPECT_EQ(RedRun(*window, y), std::make_pair(first, last));
  Json(R"({"act":6,"cmd":8,"step":-1})");
  Json(R"({"act":6,"cmd":8,"step":-5})");  // below the history: nothing
  Pen(0xD1, 0, 0);
  Pen(0xD3, 0, 0);
  EXPECT_TRUE(Red(*window, 1, 1));
}

TEST_F(AnnotationFromThePhoneTest, AnUndoBurstReachesTheScreenOnlyAsFastAsItTakesThemAndTheNextUndoStillWorks) {
  Json(R"({"act":6,"cmd":0,"color":16711680,"penwidth":8})");
  ScreenAnnotation* window = ShownWindow();
  ASSERT_NE(window, nullptr);
  constexpr int kDots = 30;
  const auto dotX = [](int i) { return 2000 + i * 2000; };
  for (int i = 0; i < kDots; ++i) {
    Pen(0xD1, dotX(i), 32768);
    Pen(0xD3, dotX(i), 32768);
  }
  const auto dotsLeft = [&] {
    int left = 0;
    for (int i = 0; i < kDots; ++i) {
      left += Red(*window, dotX(i) * screen_.width() / 65536, screen_.height() / 2) ? 1 : 0;
    }
    return left;
  };
  ASSERT_EQ(dotsLeft(), kDots);
  std::atomic<int> sent{0};
  QObject counter;
  QObject::connect(&controller_, &AnnotationController::undoredo, &counter, [&] { ++sent; }, Qt::DirectConnection);
  // The packet worker takes a thousand undos while this, the GUI thread, takes none.
  std::thread worker([this] {
    for (int i = 0; i < 1000; ++i) {
      Json(R"({"act":6,"cmd":8,"step":-1})");
    }
  });
  worker.join();
  const int burst = sent.load();
  EXPECT_EQ(burst, static_cast<int>(UndoBacklog::kMostWaiting));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(dotsLeft(), kDots - burst);

  Json(R"({"act":6,"cmd":8,"step":-1})");
  EXPECT_EQ(dotsLeft(), kDots - burst - 1);
}

TEST_F(AnnotationFromThePhoneTest, APointAtTheFarEndLandsOnePixelPastTheEdgeAndInksOnlyTheCanvas) {
  Json(R"({"act":6,"cmd":0,"color":255,"penwidth":12})");
  ScreenAnnotation* window = ShownWindow();
  ASSERT_NE(window, nullptr);
  Pen(0xD1, 65535, 65535);
  Pen(0xD2, 65535, 60000);
  Pen(0xD3, 65535, 65535);
  // A line along the column just past the right edge: its left half lies on the last columns.
  EXPECT_TRUE(Inked(*window, screen_.width() - 1, screen_.height() - 20));
  EXPECT_TRUE(Inked(*window, screen_.width() - 5, screen_.height() - 20));
  EXPECT_FALSE(Inked(*window, screen_.width() - 8, screen_.height() - 20));
  EXPECT_EQ(window->Engine().Canvas().size(), screen_);
  Pen(0xD1, 32768, 32768);  // the next stroke works
  Pen(0xD3, 32768, 32768);
  EXPECT_TRUE(Inked(*window, screen_.width() / 2, screen_.height() / 2));
}

TEST_F(AnnotationFromThePhoneTest, WidthsBeyondTheirBoundsAreKeptToThem) {
  struct Case {
    const char* width;
    int drawn;
  } cases[] = {{"0", 3}, {"-20", 3}, {"2147483647", 200}, {"12", 12}};
  Json(R"({"act":6,"cmd":0,"color":255,"penwidth":8})");
  ScreenAnnotation* window = ShownWindow();
  ASSERT_NE(window, nullptr);
  int x = 50;
  for (const Case& c : cases) {
    Json(std::string(R"({"act":6,"cmd":4,"width":)") + c.width + "}");
    Pen(0xD1, x * 65535 / screen_.width(), 32768);
    Pen(0xD3, x * 65535 / screen_.width(), 32768);
    int tall = 0;
    for (int y = 0; y < screen_.height(); ++y) {
      tall += Inked(*window, x, y) ? 1 : 0;
    }
    EXPECT_NEAR(tall, c.drawn, 2) << c.width;
    Json(R"({"act":6,"cmd":5})");
    x += 150;
  }
}

TEST_F(AnnotationFromThePhoneTest, SlidePacketsLandOnTheShowAndAShowWithoutAWindowMapsTheScreen) {
  struct Case {
    const char* name;
    RECT area;
    int x, y;
    QPoint dot;
  } cases[] = {
      {"show area", {100, 0, 700, 600}, 0, 0, {100, 0}},
      {"no window found", {}, 32768, 32768, {screen_.width() / 2, screen_.height() / 2}},
  };
  for (const Case& c : cases) {
    show_ = Show{true, c.area, 1, false, 0};
    Json(R"({"act":6,"cmd":0,"option":2,"color":16711680,"penwidth":8})");
    EXPECT_EQ(State(), "on") << c.name;
    ScreenAnnotation* window = ShownWindow();
    ASSERT_NE(window, nullptr) << c.name;
    Pen(0xE1, c.x, c.y);
    Pen(0xE3, c.x, c.y);
    EXPECT_TRUE(Red(*window, c.dot.x() + 1, c.dot.y() + 1)) << c.name;
    Json(R"({"act":6,"cmd":1})");
    EXPECT_EQ(State(), "off") << c.name;
    FlushDeletes();
  }
}

TEST_F(AnnotationFromThePhoneTest, APenFloodLeavesTheScreenLittleToCatchUpWithAndTheNextStrokeIsWhole) {
  Json(R"({"act":6,"cmd":0,"color":16711680,"penwidth":8})");
  ScreenAnnotation* window = ShownWindow();
  ASSERT_NE(window, nullptr);
  // What the controller sends on to the window, counted as it is sent.
  std::atomic<int> downs{0};
  std::atomic<int> moves{0};
  std::atomic<int> ups{0};
  QObject counter;
  QObject::connect(&controller_, &AnnotationController::annotationDown, &counter, [&] { ++downs; }, Qt::DirectConnection);
  QObject::connect(&controller_, &AnnotationController::annotationMove, &counter, [&] { ++moves; }, Qt::DirectConnection);
  QObject::connect(&controller_, &AnnotationController::annotationUp, &counter, [&] { ++ups; }, Qt::DirectConnection);
  // The packet worker sends the pen bytes on while this, the GUI thread, draws nothing.
  std::thread worker([this] {
    for (int stroke = 0; stroke < 100; ++stroke) {
      Pen(0xD1, 1000, 1000 + stroke * 100);
      for (int i = 0; i < 500; ++i) {
        Pen(0xD2, 1000 + i * 100, 1000 + stroke * 100);
      }
      Pen(0xD3, 51000, 1000 + stroke * 100);
    }
  });
  worker.join();
  EXPECT_LE(downs + moves + ups, static_cast<int>(PenBacklog::kMostWaiting) + 1);
  EXPECT_EQ(downs.load(), ups.load());  // every stroke that went on ends
  QCoreApplication::sendPostedEvents();

  const int y = screen_.height() / 2;
  Pen(0xD1, 16384, 32768);
  for (int x = 20000; x <= 49151; x += 3000) {
    Pen(0xD2, x, 32768);
  }
  Pen(0xD3, 49151, 32768);
  EXPECT_TRUE(Red(*window, screen_.width() / 3, y));
  EXPECT_TRUE(Red(*window, screen_.width() * 2 / 3, y));
}

TEST_F(AnnotationFromThePhoneTest, AStartTheBusyGuiThreadServesLateIsAnsweredOnOnceItIsDone) {
  std::atomic<bool> answered{false};
  std::thread worker([&] {
    Json(R"({"act":6,"cmd":0,"color":16711680,"penwidth":8})");
    answered = true;
  });
  // This, the GUI thread, runs no event loop for longer than a worker waits for other GUI work.
  const auto busyUntil = std::chrono::steady_clock::now() + GuiThreadCall::kLimit + std::chrono::milliseconds(500);
  while (!answered && std::chrono::steady_clock::now() < busyUntil) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const bool answeredWhileBusy = answered;
  PumpUntil([&] { return answered.load(); });
  worker.join();
  EXPECT_FALSE(answeredWhileBusy);
  EXPECT_EQ(State(), "on");
  EXPECT_NE(ShownWindow(), nullptr);
}

}  // namespace
