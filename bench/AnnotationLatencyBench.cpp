// From the phone's pen packet to the pixel on screen, on a private Xvfb (1920 x 1080) with a
// compositing manager, then without one; the GUI thread runs Qt's loop between the reads of the
// pixel (XGetImage on a second connection) in each:
//  - PenPacketToPixel: UDP 0xD1/0xD2/0xD3 datagrams on loopback through the real command server,
//    queue, worker, dispatcher, annotation handler, controller and window, each move timed until
//    the pixel a third of the way along it turns red;
//  - QtWindowToPixel: the same datagrams from the same socket to a plain Qt program of the same
//    shape: a receiving thread hands each point to the GUI thread, where a translucent full-screen
//    window strokes the segment with a pen of the same width onto its canvas and repaints the
//    segment's rectangle;
//  - PlainXPenPacketToPixel: PenPacketToPixel once the compositing manager has ended, where the
//    window shows through its X bounding shape, which each segment changes.
// Prints p50/p99 and the ratios last.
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
#include <vector>

#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "phone/features/commands/AnnotationProtocolHandler.h"
#include "phone/link/network/NoPhoneLink.h"
#include "presenter/AnnotationController.h"
#include "presenter/ScreenAnnotation.h"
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

Percentiles g_pen;
Percentiles g_qt;
Percentiles g_plainPen;
PrivateScreen* g_screen = nullptr;

std::vector<uint8_t> PenBytes(uint8_t command, int x, int y) {
  const int px = x * 65535 / kWidth;
  const int py = y * 65535 / kHeight;
  return {0, command, static_cast<uint8_t>(px >> 8), static_cast<uint8_t>(px), static_cast<uint8_t>(py >> 8),
          static_cast<uint8_t>(py)};
}

void RunQtLoop() { QCoreApplication::processEvents(); }

// Walks the pen over the screen, each move timed until its pixel turns red.
std::vector<double> TimeAnnotationWalk(benchmark::State& state, uint16_t port) {
  return TimePenWalk(state, port, PenWalk{100, kWidth - 100, 100, kStep, 40}, 0xD0, PenBytes, IsRed, RunQtLoop);
}

void SettleQtLoop() {
  for (int i = 0; i < 50; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

Percentiles TimeAnnotationWindow(benchmark::State& state) {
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
  Percentiles measured;
  {
    AnnotationProtocolHandler handler(PhoneFeatureBindings::Annotation(), NoPhoneLink::Instance());
    PcSide pc(handler);
    measured = ReportMicroseconds(state, TimeAnnotationWalk(state, pc.Port()));
  }
  controller->StopAnnotation();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return measured;
}

void PenPacketToPixel(benchmark::State& state) { g_pen = TimeAnnotationWindow(state); }
BENCHMARK(PenPacketToPixel)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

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

void QtWindowToPixel(benchmark::State& state) {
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
  g_qt = ReportMicroseconds(state, TimeAnnotationWalk(state, port));
  loopback::SendDatagram(port, {0, 0, 0, 0, 0, 0});
  receiver.join();
  ::close(socket);
  delete window;
}
BENCHMARK(QtWindowToPixel)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

// Registered last: the compositing manager ends for good.
void PlainXPenPacketToPixel(benchmark::State& state) {
  g_screen->EndCompositor();
  g_plainPen = TimeAnnotationWindow(state);
}
BENCHMARK(PlainXPenPacketToPixel)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  PrivateScreen screen;
  if (!screen.Start(argc, argv)) return 1;
  g_screen = &screen;
  RunBenchmarksLoggingTo("corvane_annotation_latency_bench", argc, argv);
  PrintRatio("pen packet to pixel / Qt window of the same shape", g_pen, g_qt);
  PrintRatio("pen packet to pixel without a compositor / with one", g_plainPen, g_pen);
  return 0;
}
