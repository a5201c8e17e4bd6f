// From the phone's pen packet to the pixel on screen, on a private Xvfb (1920 x 1080) with a
// compositing manager:
//  - PenPacketToPixel: a UDP 0xD2 datagram on loopback through the real command server, queue,
//    worker, dispatcher, annotation handler, controller and window, until the pixel that the move
//    adds turns red (XGetImage on a second connection);
//  - BareClientToPixel: the same datagram from the same socket to a plain X client that fills that
//    pixel red for each datagram, read back the same way: the floor of the path.
// The GUI thread runs Qt's loop between the reads. Prints p50/p99 and the ratio.
#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <QApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <boost/asio/ip/address_v4.hpp>

#include "bench/BenchRun.h"
#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "phone/features/commands/AnnotationProtocolHandler.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/dispatch/ZLProtocolHandler.h"
#include "phone/link/queue/PacketWorkerPool.h"
#include "phone/link/queue/ReceivedPacketQueue.h"
#include "phone/link/server/ClientUdpCommandServer.h"
#include "phone/tests/LoopbackPeer.h"
#include "phone/tests/SilentPhone.h"
#include "presenter/AnnotationController.h"
#include "presenter/ScreenAnnotation.h"
#include "startup/PhoneFeatureBindings.h"

// After Qt: Xlib's macros clash with its names.
#include "bench/PrivateScreen.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920;
constexpr int kStep = 30;  // screen pixels between pen points

Percentiles g_pen;
Percentiles g_bare;

// One pixel of the screen, read on a connection of its own.
class PixelReader {
 public:
  PixelReader() : display_(XOpenDisplay(nullptr)) {}
  ~PixelReader() { XCloseDisplay(display_); }
  bool IsRed(int x, int y) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
  }

 private:
  Display* display_;
};

std::vector<uint8_t> PenBytes(uint8_t command, int x, int y) {
  const int px = x * 65535 / kWidth;
  const int py = y * 65535 / 1080;
  return {0, command, static_cast<uint8_t>(px >> 8), static_cast<uint8_t>(px), static_cast<uint8_t>(py >> 8),
          static_cast<uint8_t>(py)};
}

// Runs Qt's loop and reads the pixel until it is red; false after a second.
bool UntilRed(PixelReader& reader, int x, int y) {
  const auto deadline = Clock::now() + std::chrono::seconds(1);
  while (!reader.IsRed(x, y)) {
    if (Clock::now() > deadline) {
      return false;
    }
    QCoreApplication::processEvents();
  }
  return true;
}

// The PC side as the program builds it, on loopback: UDP server, queue, worker, dispatcher and
// the annotation handler driving the program's controller.
class PcSide {
 public:
  PcSide()
      : handler_(PhoneFeatureBindings::Annotation(), phone_),
        registry_(phone_),
        dispatch_(registry_),
        workers_([this](const CommandPacket& p) { dispatch_.ProcessPacket(p); }) {
    registry_.Register(handler_, 0);
    workers_.Start(&queue_, 1);
    server_.Init(&queue_, 1, boost::asio::ip::address_v4::loopback(), 0);
  }
  ~PcSide() { workers_.Stop(); }
  uint16_t Port() const { return server_.LocalPort(); }

 private:
  SilentPhone phone_{"127.0.0.1"};
  AnnotationProtocolHandler handler_;
  PhoneFeatureRegistry registry_;
  ZLProtocolHandler dispatch_;
  ReceivedPacketQueue queue_;
  PacketWorkerPool workers_;
  ClientUdpCommandServer server_;
};

void PenPacketToPixel(benchmark::State& state) {
  WidgetFactory::WindowMakers makers;
  makers.screenAnnotation = [] { return new ScreenAnnotation(); };
  Singleton<WidgetFactory>::Instance()->SetWindowMakers(makers);
  AnnotationController* controller = Singleton<AnnotationController>::Instance();
  std::atomic<bool> started{false};
  std::thread starter([&] {
    controller->StartAnnotationWithPen(0x0000FF, 8, false);
    started = true;
  });
  while (!started) {
    QCoreApplication::processEvents();
  }
  starter.join();
  for (int i = 0; i < 50; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  PcSide pc;
  loopback::UdpSender sender(pc.Port());
  PixelReader reader;
  std::vector<double> samples;
  int row = 100;
  int x = 100;
  sender.Send(PenBytes(0xD1, x, row));
  for (auto _ : state) {
    if (x + kStep > kWidth - 100) {
      sender.Send(PenBytes(0xD3, x, row));
      row += 40;
      x = 100;
      sender.Send(PenBytes(0xD1, x, row));
    }
    const int target = x + kStep / 3;
    x += kStep;
    const auto start = Clock::now();
    sender.Send(PenBytes(0xD2, x, row));
    if (!UntilRed(reader, target, row)) {
      state.SkipWithError("the pixel never turned red");
      break;
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    state.SetIterationTime(elapsed.count());
    samples.push_back(elapsed.count() * 1e6);
  }
  g_pen = ReportMicroseconds(state, samples);
  controller->StopAnnotation();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(PenPacketToPixel)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

void BareClientToPixel(benchmark::State& state) {
  uint16_t port = 0;
  const int socket = loopback::BindUdp(port);

  // A full-screen window that paints one red pixel at the point of each datagram.
  std::thread client([socket] {
    Display* display = XOpenDisplay(nullptr);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, kWidth, 1080, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, 0xFF0000);
    XSync(display, False);
    uint8_t bytes[16];
    for (;;) {
      const ssize_t n = ::recv(socket, bytes, sizeof bytes, 0);
      if (n < 6 || bytes[1] == 0) {
        break;
      }
      const int x = ((bytes[2] << 8) | bytes[3]) * kWidth / 65535;
      const int y = ((bytes[4] << 8) | bytes[5]) * 1080 / 65535;
      XFillRectangle(display, window, gc, x - 2, y - 2, 5, 5);
      XFlush(display);
    }
    XCloseDisplay(display);
  });

  loopback::UdpSender sender(port);
  PixelReader reader;
  std::vector<double> samples;
  int row = 100;
  int x = 100;
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  for (auto _ : state) {
    if (x + kStep > kWidth - 100) {
      row += 40;
      x = 100;
    }
    x += kStep;
    const auto start = Clock::now();
    sender.Send(PenBytes(0xD2, x, row));
    if (!UntilRed(reader, x, row)) {
      state.SkipWithError("the pixel never turned red");
      break;
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    state.SetIterationTime(elapsed.count());
    samples.push_back(elapsed.count() * 1e6);
  }
  sender.Send({0, 0, 0, 0, 0, 0});
  client.join();
  ::close(socket);
  g_bare = ReportMicroseconds(state, samples);
}
BENCHMARK(BareClientToPixel)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  PrivateScreen screen;
  if (!screen.Start(argc, argv)) return 1;
  RunBenchmarksLoggingTo("corvane_annotation_latency_bench", argc, argv);
  if (g_bare.p50 > 0) {
    std::printf("pen packet to pixel / bare client: p50 %.1fx, p99 %.1fx\n", g_pen.p50 / g_bare.p50,
                g_pen.p99 / g_bare.p99);
  }
  return 0;
}
