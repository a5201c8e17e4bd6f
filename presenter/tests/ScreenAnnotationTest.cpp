#include <gtest/gtest.h>

#include <QAction>
#include <QMouseEvent>
#include <QToolBar>

#include "presenter/tests/AnnotationScene.h"

namespace {

using corvane::test::AnnotationScene;
using corvane::test::PumpUntil;

// A window shown over the whole headless screen, as the controller's start leaves it; nothing
// listens to its signals.
class ScreenAnnotationWindowTest : public ::testing::Test, public AnnotationScene {
 protected:
  void Init(QRect rect = QRect(), int page = 0) {
    window_.OnInit(rect, page);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    ASSERT_TRUE(PumpUntil([&] { return window_.Engine().Canvas().size() == screen; }));
  }

  void PhoneStroke(QPoint from, QPoint to) {
    window_.OnAnnotationDown(from.x(), from.y());
    window_.OnAnnotationMove((from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
    window_.OnAnnotationMove(to.x(), to.y());
    window_.OnAnnotationUp(to.x(), to.y());
  }

  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&window_, &event);
  }
  void MouseDrag(QPoint from, QPoint to) {
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    Mouse(QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
  }

  // The first bytes of each UDP packet sent, as "D1 x,y".
  std::vector<std::string> PenBytes() {
    std::vector<std::string> out;
    for (const RecordingPhone::Sent& sent : phone.Take()) {
      if (sent.how == "udp" && sent.bytes.size() == 5) {
        char text[32];
        std::snprintf(text, sizeof text, "%02X %d,%d", sent.bytes[0], (sent.bytes[1] << 8) | sent.bytes[2],
                      (sent.bytes[3] << 8) | sent.bytes[4]);
        out.push_back(text);
      }
    }
    return out;
  }

  ScreenAnnotation window_;
};

// The same window with its mouse reported to the phone through the program's controller.
class ScreenAnnotationTest : public ScreenAnnotationWindowTest {
 protected:
  ScreenAnnotationTest() {
    AnnotationController* controller = Singleton<AnnotationController>::Instance();
    QObject::connect(&window_, &ScreenAnnotation::mousePenDown, controller, &AnnotationController::SendPenDownToPhone);
    QObject::connect(&window_, &ScreenAnnotation::mousePenMove, controller, &AnnotationController::SendPenMoveToPhone);
    QObject::connect(&window_, &ScreenAnnotation::mousePenUp, controller, &AnnotationController::SendPenUpToPhone);
    QObject::connect(&window_, &ScreenAnnotation::closedOnPC, controller,
                     &AnnotationController::ReportAnnotationClosed);
  }
};

TEST_F(ScreenAnnotationWindowTest, TheMouseInsideTheDrawingRectangleAndTheCloseButtonComeOutAsSignals) {
  std::vector<std::string> heard;
  const auto hear = [&heard](const char* what) {
    return [&heard, what](int x, int y) {
      heard.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    };
  };
  QObject::connect(&window_, &ScreenAnnotation::mousePenDown, hear("down"));
  QObject::connect(&window_, &ScreenAnnotation::mousePenMove, hear("move"));
  QObject::connect(&window_, &ScreenAnnotation::mousePenUp, hear("up"));
  QObject::connect(&window_, &ScreenAnnotation::closedOnPC, [&heard] { heard.push_back("closed"); });
  Init(QRect(100, 100, 200, 200));
  MouseDrag(QPoint(20, 20), QPoint(80, 80));
  EXPECT_TRUE(heard.empty());
  MouseDrag(QPoint(120, 150), QPoint(280, 150));
  EXPECT_EQ(heard, (std::vector<std::string>{"down 120,150", "move 200,150", "move 280,150", "up 280,150"}));

  heard.clear();
  window_.OnSetCloseButtonVisible(true);
  QToolBar* bar = window_.findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  bar->actions().first()->trigger();
  EXPECT_EQ(heard, std::vector<std::string>{"closed"});
  EXPECT_FALSE(window_.isVisible());
  EXPECT_TRUE(phone.Take().empty());
}

TEST_F(ScreenAnnotationTest, TheWindowCoversThePrimaryScreenAndTheCanvasMatchesIt) {
  Init();
  EXPECT_TRUE(window_.isVisible());
  EXPECT_EQ(window_.geometry(), QGuiApplication::primaryScreen()->geometry());
  EXPECT_TRUE(window_.Engine().IsWritingEnabled());
}

TEST_F(ScreenAnnotationTest, PhoneStrokesDrawInThePenColourAndWhiteDrawsRed) {
  struct Case {
    uint color;
    QRgb drawn;
  } cases[] = {{0xFFFFFF, qRgb(255, 0, 0)}, {0xFF0000, qRgb(0, 0, 255)}, {0x00FF00, qRgb(0, 255, 0)}};
  int y = 50;
  Init();
  for (const Case& c : cases) {
    window_.OnSetPen(c.color, 8);
    PhoneStroke(QPoint(50, y), QPoint(300, y));
    const QRgb p = window_.Engine().Canvas().pixel(150, y);
    EXPECT_EQ(qRgb(qRed(p), qGreen(p), qBlue(p)), c.drawn) << std::hex << c.color;
    y += 50;
  }
}

TEST_F(ScreenAnnotationTest, EachPageKeepsItsOwnStrokes) {
  Init();
  PhoneStroke(QPoint(50, 100), QPoint(300, 100));
  window_.OnPage(0);  // the current page: nothing changes
  EXPECT_TRUE(Red(window_, 150, 100));
  window_.OnPage(3);
  EXPECT_FALSE(Inked(window_, 150, 100));
  PhoneStroke(QPoint(50, 200), QPoint(300, 200));
  window_.OnPage(0);
  EXPECT_TRUE(Red(window_, 150, 100));
  EXPECT_FALSE(Inked(window_, 150, 200));
  window_.OnUndoRedo(-1);  // the history is the page's own
  EXPECT_FALSE(Inked(window_, 150, 100));
  window_.OnPage(3);
  EXPECT_TRUE(Red(window_, 150, 200));
}

TEST_F(ScreenAnnotationTest, UndoAndRedoMoveWithinTheHistoryAndStepsOutsideItDoNothing) {
  Init();
  PhoneStroke(QPoint(50, 100), QPoint(300, 100));
  PhoneStroke(QPoint(50, 200), QPoint(300, 200));
  struct Case {
    int step;
    bool first;
    bool second;
  } cases[] = {
      {-3, true, true},    // below the start
      {-1, true, false},   //
      {1, true, true},     // the last stroke undone comes back
      {1, true, true},     // past the end
      {-2, false, false},  //
      {-1, false, false},  // below the start
      {2, true, true},     //
  };
  for (const Case& c : cases) {
    window_.OnUndoRedo(c.step);
    EXPECT_EQ(Inked(window_, 150, 100), c.first) << c.step;
    EXPECT_EQ(Inked(window_, 150, 200), c.second) << c.step;
  }
}

TEST_F(ScreenAnnotationTest, ClearingDropsThePagesHistory) {
  Init();
  PhoneStroke(QPoint(50, 100), QPoint(300, 100));
  PhoneStroke(QPoint(50, 200), QPoint(300, 200));
  window_.OnClear();
  EXPECT_FALSE(Inked(window_, 150, 100));
  window_.OnUndoRedo(-1);
  window_.OnPage(5);
  window_.OnPage(0);
  EXPECT_FALSE(Inked(window_, 150, 100));
  EXPECT_FALSE(Inked(window_, 150, 200));
  PhoneStroke(QPoint(50, 300), QPoint(300, 300));  // the next stroke works
  EXPECT_TRUE(Red(window_, 150, 300));
}

TEST_F(ScreenAnnotationTest, MouseStrokesDrawAndGoToThePhoneOnlyInsideTheDrawingRectangle) {
  Init(QRect(100, 100, 200, 200));
  MouseDrag(QPoint(20, 20), QPoint(80, 80));
  EXPECT_FALSE(Inked(window_, 50, 50));
  EXPECT_TRUE(PenBytes().empty());

  MouseDrag(QPoint(120, 150), QPoint(280, 150));
  EXPECT_TRUE(Red(window_, 200, 150));
  const QSize screen = QGuiApplication::primaryScreen()->size();
  const auto phone = [&](int x, int y) {
    return std::to_string(static_cast<int>(x * 65535.0 / screen.width())) + "," +
           std::to_string(static_cast<int>(y * 65535.0 / screen.height()));
  };
  EXPECT_EQ(PenBytes(), (std::vector<std::string>{"D1 " + phone(120, 150), "D2 " + phone(200, 150),
                                                  "D2 " + phone(280, 150), "D3 " + phone(280, 150)}));
}

TEST_F(ScreenAnnotationTest, WithATransparentBackgroundTheMouseNoLongerDrawsButIsStillReported) {
  Init();
  PhoneStroke(QPoint(50, 100), QPoint(300, 100));
  window_.OnTransparentBackground();
  EXPECT_FALSE(window_.Engine().IsWritingEnabled());
  MouseDrag(QPoint(150, 100), QPoint(150, 300));
  EXPECT_FALSE(Inked(window_, 150, 200));
  EXPECT_EQ(PenBytes().size(), 4u);
  PhoneStroke(QPoint(50, 400), QPoint(300, 400));  // the phone still draws
  EXPECT_TRUE(Red(window_, 150, 400));
}

TEST_F(ScreenAnnotationTest, EmptyPixelsCatchTheMouseInWritingModeOnlyAndInkIsOpaque) {
  Init();
  PhoneStroke(QPoint(50, 100), QPoint(300, 100));
  struct Case {
    bool transparent;
    int emptyAlpha;
  } cases[] = {{false, 1}, {true, 0}};
  for (const Case& c : cases) {
    if (c.transparent) {
      window_.OnTransparentBackground();
    }
    const QImage shown = window_.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(shown.pixel(400, 400)), c.emptyAlpha) << c.transparent;
    EXPECT_EQ(shown.pixel(150, 100), qRgba(255, 0, 0, 255)) << c.transparent;
  }
}

TEST_F(ScreenAnnotationTest, OnlyTheCloseButtonClosesTheWindowAndThePhoneHearsOfIt) {
  Init();
  window_.OnSetCloseButtonVisible(true);
  EXPECT_FALSE(window_.close());
  EXPECT_TRUE(window_.isVisible());
  EXPECT_TRUE(phone.Take().empty());

  QToolBar* bar = window_.findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  bar->actions().first()->trigger();
  EXPECT_FALSE(window_.isVisible());
  const auto sent = phone.Take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].how, "async");
  EXPECT_EQ(sent[0].json["act"].asInt(), 6);
  EXPECT_EQ(sent[0].json["cmd"].asInt(), 20);
  EXPECT_EQ(sent[0].json["state"].asString(), "off");
  EXPECT_EQ(sent[1].json["cmd"].asInt(), 24);
}

TEST_F(ScreenAnnotationTest, AResizeKeepsTheStrokesAndUndoStillRemovesTheLast) {
  Init();
  PhoneStroke(QPoint(50, 100), QPoint(300, 100));
  PhoneStroke(QPoint(50, 200), QPoint(300, 200));
  window_.setWindowState(Qt::WindowNoState);
  window_.setGeometry(0, 0, 400, 300);
  // The new canvas is drawn in slices from the event loop.
  ASSERT_TRUE(PumpUntil([&] {
    return window_.Engine().Canvas().size() == QSize(400, 300) && !window_.Engine().Redrawing();
  }));
  EXPECT_TRUE(Red(window_, 150, 100));
  EXPECT_TRUE(Red(window_, 150, 200));
  window_.OnUndoRedo(-1);
  ASSERT_TRUE(PumpUntil([&] { return !window_.Engine().Redrawing(); }));
  EXPECT_TRUE(Red(window_, 150, 100));
  EXPECT_FALSE(Inked(window_, 150, 200));
}

}  // namespace
