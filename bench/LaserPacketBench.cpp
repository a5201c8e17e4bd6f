// From the phone's laser packet to the laser window at its new place, on a private Xvfb
// (1920 x 1080) with a compositing manager, moves of two paths taken in turns so that both see the
// same load:
//  - the laser: a UDP 0xC2 datagram on loopback through the real command server, queue, worker,
//    dispatcher, slide-show processor and laser pen controller, until the laser window's
//    ConfigureNotify at the expected place arrives on a second X connection;
//  - the bare client: the same datagram from the same kind of socket to a plain X client that moves
//    a window of the same size to that place for each datagram, seen the same way: the floor of the
//    path.
// Prints p50/p99 of both and the ratio.
#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <QApplication>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/notify/Singleton.h"
#include "presenter/ImageResource.h"
#include "presenter/overlays/LaserPenController.h"
#include "presenter/overlays/LaserPenWindow.h"
#include "presenter/slideshow/ZLPresenterActionProcessor.h"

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

// Moves a window of `size` to the i-th point of the walk by a datagram to `sender` and returns the
// microseconds until `watch` saw it there; a negative number when it never did.
double TimeMove(int i, loopback::UdpSender& sender, ConfigureWatch& watch, QSize size) {
  int u = 0;
  int v = 0;
  Point(i, u, v);
  const auto start = Clock::now();
  sender.Send(LaserBytes(0xC2, u, v));
  if (!watch.Until(u * kWidth / 65535 - size.width() / 2, v * kHeight / 65535 - size.height() / 2)) {
    return -1;
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The program's laser pen, shown, behind the PC side on loopback.
class LaserPath {
 public:
  LaserPath() : pc_(*ZLPresenterActionProcessor::Instance()), sender_(pc_.Port()) {
    laser_->OpenLaserPen(1);
    Display* display = XOpenDisplay(nullptr);
    std::vector<Window> windows;
    for (int i = 0; i < 500 && windows.empty(); ++i) {
      windows = corvane::test::WindowsOfClass(display, LaserPenWindow::kClassName);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XCloseDisplay(display);
    if (windows.size() != 1) {
      return;
    }
    watch_ = std::make_unique<ConfigureWatch>(windows.front());
    sender_.Send(LaserBytes(0xC1, 32768, 32768));
    shown_ = !size_.isEmpty() && watch_->Until(32768 * kWidth / 65535 - size_.width() / 2,
                                               32768 * kHeight / 65535 - size_.height() / 2);
  }
  ~LaserPath() { laser_->CloseLaserPen(); }
  bool Shown() const { return shown_; }
  double Move(int i) { return TimeMove(i, sender_, *watch_, size_); }

 private:
  PcSide pc_;
  loopback::UdpSender sender_;
  LaserPenController* laser_ = Singleton<LaserPenController>::Instance();
  const QSize size_ = LaserSize();
  std::unique_ptr<ConfigureWatch> watch_;
  bool shown_ = false;
};

// A plain window of the laser picture's size on a connection of its own, moved by a thread to the
// point of each datagram it receives.
class BareClient {
 public:
  BareClient() : socket_(loopback::BindUdp(port_)), display_(XOpenDisplay(nullptr)) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0xFF0000;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, std::max(size_.width(), 1),
                            std::max(size_.height(), 1), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, window_);
    XSync(display_, False);
    client_ = std::thread([this] { Serve(); });
    sender_ = std::make_unique<loopback::UdpSender>(port_);
    watch_ = std::make_unique<ConfigureWatch>(window_);
  }
  ~BareClient() {
    sender_->Send({0, 0, 0, 0, 0, 0});
    client_.join();
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
    ::close(socket_);
  }
  double Move(int i) { return TimeMove(i, *sender_, *watch_, size_); }

 private:
  void Serve() {
    uint8_t bytes[16];
    for (;;) {
      const ssize_t n = ::recv(socket_, bytes, sizeof bytes, 0);
      if (n < 6 || bytes[1] == 0) {
        return;
      }
      const int x = ((bytes[2] << 8) | bytes[3]) * kWidth / 65535 - size_.width() / 2;
      const int y = ((bytes[4] << 8) | bytes[5]) * kHeight / 65535 - size_.height() / 2;
      XMoveWindow(display_, window_, x, y);
      XFlush(display_);
    }
  }

  const QSize size_ = LaserSize();
  uint16_t port_ = 0;
  const int socket_;
  Display* const display_;
  Window window_ = 0;
  std::thread client_;
  std::unique_ptr<loopback::UdpSender> sender_;
  std::unique_ptr<ConfigureWatch> watch_;
};

void LaserPacketBesideBareClient(benchmark::State& state) {
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  LaserPath laser;
  if (!laser.Shown()) {
    state.SkipWithError("the laser window was not shown");
    return;
  }
  BareClient bare;
  std::vector<double> laserSamples;
  std::vector<double> bareSamples;
  int i = 0;
  for (auto _ : state) {
    const double ours = laser.Move(++i);
    const double floor = bare.Move(i);
    if (ours < 0 || floor < 0) {
      state.SkipWithError("a window never reached its place");
      break;
    }
    state.SetIterationTime(ours / 1e6);
    laserSamples.push_back(ours);
    bareSamples.push_back(floor);
  }
  g_laser = ReportMicroseconds(state, laserSamples, "laser_");
  g_bare = ReportMicroseconds(state, bareSamples, "bare_");
}
BENCHMARK(LaserPacketBesideBareClient)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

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
