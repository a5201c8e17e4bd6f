// From the phone's laser packet to the laser window at its new place, on a private Xvfb
// (1920 x 1080) with a compositing manager:
//  - LaserPacketToConfigure: a UDP 0xC2 datagram on loopback through the real command server,
//    queue, worker, dispatcher, slide-show processor and laser pen controller, until the laser
//    window's ConfigureNotify at the expected place arrives on a second X connection;
//  - BareClientToConfigure: the same datagram from the same socket to a plain X client that moves
//    a window of the same size to that place for each datagram, seen the same way: the floor of the
//    path.
// Prints p50/p99 and the ratio.
#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <QApplication>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "core/notify/Singleton.h"
#include "presenter/ImageResource.h"
#include "presenter/LaserPenController.h"
#include "presenter/LaserPenWindow.h"
#include "presenter/ZLPresenterActionProcessor.h"

// After Qt: Xlib's macros clash with its names.
#include "bench/PacketToScreen.h"
#include "bench/PrivateScreen.h"
#include "tests/support/X11Windows.h"

namespace {

using namespace packet_to_screen;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

Percentiles g_laser;
Percentiles g_bare;

// The phone's laser move to phone units (u, v), framed as the link's byte packet.
std::vector<uint8_t> LaserBytes(uint8_t type, int u, int v) {
  return {0, type, static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v), 0, 0};
}

// The phone units of the i-th point of a walk over the screen.
void Point(int i, int& u, int& v) {
  u = 4000 + (i * 7919) % 57000;
  v = 4000 + (i * 104729) % 57000;
}

// The point pen's picture, which the laser window takes the size of.
QSize LaserSize() { return Singleton<ImageResource>::Instance()->GetCursorImage(1).size(); }

// Watches one window's ConfigureNotify events on a connection of its own.
class ConfigureWatch {
 public:
  explicit ConfigureWatch(Window window) : display_(XOpenDisplay(nullptr)), window_(window) {
    XSelectInput(display_, window_, StructureNotifyMask);
    XSync(display_, False);
  }
  ~ConfigureWatch() { XCloseDisplay(display_); }

  // Waits for a ConfigureNotify that puts the window's top-left corner at (x, y); false after a second.
  bool Until(int x, int y) {
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    for (;;) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == window_ && event.xconfigure.x == x &&
            event.xconfigure.y == y) {
          return true;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        return false;
      }
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(left));
    }
  }

 private:
  Display* display_;
  Window window_;
};

// Sends laser moves along the walk, each timed until a window of `size` has its corner at the
// move's place; the times in microseconds.
std::vector<double> TimeMoves(benchmark::State& state, loopback::UdpSender& sender, ConfigureWatch& watch,
                              QSize size) {
  int i = 0;
  return TimeIterations(
      state,
      [&] {
        int u = 0;
        int v = 0;
        Point(++i, u, v);
        sender.Send(LaserBytes(0xC2, u, v));
        return watch.Until(u * kWidth / 65535 - size.width() / 2, v * kHeight / 65535 - size.height() / 2);
      },
      "the window never reached its place");
}

void LaserPacketToConfigure(benchmark::State& state) {
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  PcSide pc(*ZLPresenterActionProcessor::Instance());
  LaserPenController* laser = Singleton<LaserPenController>::Instance();
  laser->OpenLaserPen(1);
  Display* display = XOpenDisplay(nullptr);
  std::vector<Window> windows;
  for (int i = 0; i < 500 && windows.empty(); ++i) {
    windows = corvane::test::WindowsOfClass(display, LaserPenWindow::kClassName);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XCloseDisplay(display);
  if (windows.size() != 1) {
    state.SkipWithError("no laser window");
    return;
  }
  loopback::UdpSender sender(pc.Port());
  ConfigureWatch watch(windows.front());
  const QSize size = LaserSize();
  sender.Send(LaserBytes(0xC1, 32768, 32768));
  if (size.isEmpty() || !watch.Until(32768 * kWidth / 65535 - size.width() / 2,
                                     32768 * kHeight / 65535 - size.height() / 2)) {
    state.SkipWithError("the laser window was not shown");
    laser->CloseLaserPen();
    return;
  }
  const std::vector<double> samples = TimeMoves(state, sender, watch, size);
  laser->CloseLaserPen();
  g_laser = ReportMicroseconds(state, samples);
}
BENCHMARK(LaserPacketToConfigure)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

void BareClientToConfigure(benchmark::State& state) {
  uint16_t port = 0;
  const int socket = loopback::BindUdp(port);
  const QSize size = LaserSize();

  // A plain window of the laser picture's size, moved to the point of each datagram.
  Display* display = XOpenDisplay(nullptr);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0xFF0000;
  const Window window =
      XCreateWindow(display, DefaultRootWindow(display), 0, 0, std::max(size.width(), 1), std::max(size.height(), 1), 0,
                    CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, window);
  XSync(display, False);
  std::thread client([socket, display, window, size] {
    uint8_t bytes[16];
    for (;;) {
      const ssize_t n = ::recv(socket, bytes, sizeof bytes, 0);
      if (n < 6 || bytes[1] == 0) {
        break;
      }
      const int x = ((bytes[2] << 8) | bytes[3]) * kWidth / 65535 - size.width() / 2;
      const int y = ((bytes[4] << 8) | bytes[5]) * kHeight / 65535 - size.height() / 2;
      XMoveWindow(display, window, x, y);
      XFlush(display);
    }
  });

  loopback::UdpSender sender(port);
  ConfigureWatch watch(window);
  const std::vector<double> samples = TimeMoves(state, sender, watch, size);
  sender.Send({0, 0, 0, 0, 0, 0});
  client.join();
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  ::close(socket);
  g_bare = ReportMicroseconds(state, samples);
}
BENCHMARK(BareClientToConfigure)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  PrivateScreen screen;
  if (!screen.Start(argc, argv)) return 1;
  // The processor reads the screen's size on this thread when it is made.
  ZLPresenterActionProcessor::Instance();
  RunBenchmarksLoggingTo("corvane_laser_packet_bench", argc, argv);
  PrintRatio("laser packet to ConfigureNotify / bare client", g_laser, g_bare);
  return 0;
}
