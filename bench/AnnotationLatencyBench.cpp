// From the phone's pen packet to the pixel on screen, on a private Xvfb (1920 x 1080) with a
// compositing manager and without one; the GUI thread runs Qt's loop between the reads of the
// pixel (XGetImage on a second connection) in each. The three paths take turns, 30 timed moves
// each a turn, so that all see the same load; each turn opens its window anew and the pen goes on
// where the turn before left it, so no move finds its pixel already red (counters by prefix):
//  - pen_: UDP 0xD1/0xD2/0xD3 datagrams on loopback through the real command server, queue,
//    worker, dispatcher, annotation handler, controller and window, each move timed until the
//    pixel a third of the way along it turns red;
//  - qt_window_: the same datagrams from the same socket to a plain Qt program of the same shape:
//    a receiving thread hands each point to the GUI thread, where a translucent full-screen window
//    strokes the segment with a pen of the same width onto its canvas and repaints the segment's
//    rectangle;
//  - plain_x_pen_: pen_'s path while the compositing manager is ended (it starts again after the
//    turn), where the window shows through its X bounding shape, which each segment changes; its
//    peer is the program's own pen_, not an outside program.
// Prints each path's p50/p99 beside its anchor's and the ratios last.
#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <functional>
#include <vector>

#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "phone/link/network/NoPhoneLink.h"
#include "presenter/annotation/AnnotationController.h"
#include "presenter/annotation/AnnotationProtocolHandler.h"
#include "presenter/annotation/ScreenAnnotation.h"
#include "startup/PhoneFeatureBindings.h"

// After Qt: Xlib's macros clash with its names.
#include "bench/PacketToScreen.h"
#include "bench/PrivateScreen.h"

namespace {

using namespace packet_to_screen;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kStep = 30;  // screen pixels between pen points
constexpr int kPenWidth = 8;

constexpr int kTurns = 90;
constexpr int kMovesATurn = 30;
constexpr int kUntimedMovesATurn = 3;

Percentiles g_pen;
Percentiles g_qt;
Percentiles g_plainPen;
PrivateScreen* g_screen = nullptr;
// Where the pen is: every turn goes on from here. Rows a little under two pen widths apart, so that
// no row is drawn over another within a turn; once the screen is full the walk starts at the top
// again, over rows drawn in windows closed since.
PenWalk g_walk{100, kWidth - 100, 100, kStep, 15, kHeight - 100};

std::vector<uint8_t> PenBytes(uint8_t command, int x, int y) {
  const int px = x * 65535 / kWidth;
  const int py = y * 65535 / kHeight;
  return {0, command, static_cast<uint8_t>(px >> 8), static_cast<uint8_t>(px), static_cast<uint8_t>(py >> 8),
          static_cast<uint8_t>(py)};
}

void RunQtLoop() { QCoreApplication::processEvents(); }

// One turn's moves of the pen, each timed until its pixel turns red, into `samples`; false when
// one never did. The first moves, which meet a window just opened (and a compositing manager just
// started), are not kept: a window that stays open for a whole lesson meets that once.
bool WalkATurn(uint16_t port, std::vector<double>& samples) {
  PenWalker walker(port, g_walk, 0xD0, PenBytes, IsRed, RunQtLoop);
  for (int i = 0; i < kUntimedMovesATurn; ++i) {
    if (walker.Move() < 0) {
      return false;
    }
  }
  for (int i = 0; i < kMovesATurn; ++i) {
    const double microseconds = walker.Move();
    if (microseconds < 0) {
      return false;
    }
    samples.push_back(microseconds);
  }
  return true;
}

void SettleQtLoop() {
  for (int i = 0; i < 50; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

bool AnnotationWindowTurn(std::vector<double>& samples) {
  WidgetFactory::WindowMakers makers;
  makers.screenAnnotation = [] { return new ScreenAnnotation(); };
  Singleton<WidgetFactory>::Instance()->SetWindowMakers(makers);
  AnnotationController* controller = Singleton<AnnotationController>::Instance();
  std::atomic<bool> started{false};
  std::thread starter([&] {
    controller->StartAnnotationWithPen(0x0000FF, kPenWidth, false);
    started = true;
  });
  while (!started) {
    QCoreApplication::processEvents();
  }
  starter.join();
  SettleQtLoop();
  bool walked = false;
  {
    AnnotationProtocolHandler handler(PhoneFeatureBindings::Annotation(), NoPhoneLink::Instance());
    PcSide pc(handler);
    walked = WalkATurn(pc.Port(), samples);
  }
  controller->StopAnnotation();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return walked;
}

// The anchor's window: a canvas over the whole screen on which each pen move strokes its segment.
class QtInkWindow : public QWidget {
 public:
  QtInkWindow() {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(QGuiApplication::primaryScreen()->geometry());
    canvas_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    canvas_.fill(Qt::transparent);
    show();
  }

  // A datagram's pen command at a point of the screen.
  void Pen(uint8_t command, const QPoint& p) {
    if (command == 0xD2) {
      QPainter painter(&canvas_);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(Qt::red, kPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.drawLine(last_, p);
      painter.end();
      repaint(QRect(last_, p).normalized().adjusted(-kPenWidth, -kPenWidth, kPenWidth, kPenWidth));
    }
    last_ = p;
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(event->rect(), canvas_, event->rect());
  }

 private:
  QImage canvas_;
  QPoint last_;
};

bool QtWindowTurn(std::vector<double>& samples) {
  uint16_t port = 0;
  const int socket = loopback::BindUdp(port);
  auto* window = new QtInkWindow();
  SettleQtLoop();
  std::thread receiver([socket, window] {
    uint8_t bytes[16];
    for (;;) {
      const ssize_t n = ::recv(socket, bytes, sizeof bytes, 0);
      if (n < 6 || bytes[1] == 0) {
        break;
      }
      const QPoint p(((bytes[2] << 8) | bytes[3]) * kWidth / 65535, ((bytes[4] << 8) | bytes[5]) * kHeight / 65535);
      const uint8_t command = bytes[1];
      QMetaObject::invokeMethod(window, [window, command, p] { window->Pen(command, p); }, Qt::QueuedConnection);
    }
  });
  const bool walked = WalkATurn(port, samples);
  loopback::SendDatagram(port, {0, 0, 0, 0, 0, 0});
  receiver.join();
  ::close(socket);
  delete window;
  return walked;
}

// The program's window without a compositing manager, which comes back after the turn.
bool PlainXAnnotationWindowTurn(std::vector<double>& samples) {
  g_screen->EndCompositor();
  const bool walked = AnnotationWindowTurn(samples);
  return g_screen->RestartCompositor() && walked;
}

void PenPacketToPixelByTurns(benchmark::State& state) {
  std::vector<double> pen;
  std::vector<double> qt;
  std::vector<double> plainPen;
  // Each turn begins with another path, so that none always runs right after the compositor's
  // restart or on a cache another path warmed.
  const std::function<bool()> paths[] = {[&] { return AnnotationWindowTurn(pen); }, [&] { return QtWindowTurn(qt); },
                                         [&] { return PlainXAnnotationWindowTurn(plainPen); }};
  int turn = 0;
  for (auto _ : state) {
    bool walked = true;
    for (int i = 0; i < 3 && walked; ++i) {
      walked = paths[(turn + i) % 3]();
    }
    ++turn;
    if (!walked) {
      state.SkipWithError("a pixel never took the pen's colour, or the compositing manager did not come back");
      break;
    }
  }
  g_pen = ReportMicroseconds(state, pen, "pen_");
  g_qt = ReportMicroseconds(state, qt, "qt_window_");
  g_plainPen = ReportMicroseconds(state, plainPen, "plain_x_pen_");
}
BENCHMARK(PenPacketToPixelByTurns)->Iterations(kTurns)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  PrivateScreen screen;
  if (!screen.Start(argc, argv)) return 1;
  g_screen = &screen;
  RunBenchmarksLoggingTo("corvane_annotation_latency_bench", argc, argv);
  PrintRatio("pen packet to pixel / Qt window of the same shape", g_pen, g_qt);
  PrintRatio("pen packet to pixel without a compositor / the program's own with one", g_plainPen, g_pen);
  return 0;
}
