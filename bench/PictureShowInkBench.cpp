// From the phone's picture-show pen byte to the ink on screen, on a private Xvfb (1920 x 1080) with
// a compositing manager:
//  - PenByteToInk: a UDP 0xF2 datagram on loopback through the real command server, queue, worker,
//    dispatcher and picture-show handler, whose smoothed pointer moves (XTest) reach the full view
//    that draws the ink, until the pixel a third of the way along the move turns blue (XGetImage on
//    a second connection);
//  - BareXTestMove: one XTest pointer move and XSync on a connection of its own: the floor of the
//    path.
// Prints p50/p99 and the ratio.
#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <QApplication>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <boost/asio/ip/address_v4.hpp>

#include "bench/BenchRun.h"
#include "core/notify/Singleton.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/dispatch/ZLProtocolHandler.h"
#include "phone/link/queue/PacketWorkerPool.h"
#include "phone/link/queue/ReceivedPacketQueue.h"
#include "phone/link/server/ClientUdpCommandServer.h"
#include "phone/tests/LoopbackPeer.h"
#include "phone/tests/SilentPhone.h"
#include "picture/PictureShowClass.h"
#include "picture/ZLPictureShowHandler.h"
#include "presenter/XlibThreads.h"

// After Qt: Xlib's macros clash with its names.
#include "bench/PrivateScreen.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStep = 30;  // screen pixels between pen points
// The full view shows an 800 x 600 photo at (300, 40), 1320 x 990.
constexpr int kLeft = 340;
constexpr int kRight = 1580;
constexpr int kTop = 80;

Percentiles g_pen;
Percentiles g_bare;

class PixelReader {
 public:
  PixelReader() : display_(XOpenDisplay(nullptr)) {}
  ~PixelReader() { XCloseDisplay(display_); }
  bool IsBlue(int x, int y) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return (p & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && ((p >> 16) & 0xFF) < 60;
  }

 private:
  Display* display_;
};

std::vector<uint8_t> PenBytes(uint8_t command, int x, int y) {
  const int px = x * 65536 / 1920;
  const int py = y * 65536 / 1080;
  return {0, command, static_cast<uint8_t>(px >> 8), static_cast<uint8_t>(px), static_cast<uint8_t>(py >> 8),
          static_cast<uint8_t>(py)};
}

bool UntilBlue(PixelReader& reader, int x, int y) {
  const auto deadline = Clock::now() + std::chrono::seconds(1);
  while (!reader.IsBlue(x, y)) {
    if (Clock::now() > deadline) {
      return false;
    }
  }
  return true;
}

// The PC side as the program builds it, on loopback: UDP server, queue, worker, dispatcher and the
// picture-show handler driving the program's picture show.
class PcSide {
 public:
  PcSide() : registry_(phone_), dispatch_(registry_), workers_([this](const CommandPacket& p) { dispatch_.ProcessPacket(p); }) {
    registry_.Register(handler_, 0);
    workers_.Start(&queue_, 1);
    server_.Init(&queue_, 1, boost::asio::ip::address_v4::loopback(), 0);
  }
  ~PcSide() { workers_.Stop(); }
  uint16_t Port() const { return server_.LocalPort(); }

 private:
  SilentPhone phone_{"127.0.0.1"};
  ZLPictureShowHandler handler_;
  PhoneFeatureRegistry registry_;
  ZLProtocolHandler dispatch_;
  ReceivedPacketQueue queue_;
  PacketWorkerPool workers_;
  ClientUdpCommandServer server_;
};

bool OpenFullView() {
  const std::filesystem::path photo = std::filesystem::temp_directory_path() / "picture_show_bench.png";
  QImage white(800, 600, QImage::Format_RGB32);
  white.fill(Qt::white);
  white.save(QString::fromStdString(photo.string()));
  PictureShowClass* show = Singleton<PictureShowClass>::Instance();
  const bool open = show->CreateTemplate("00", u"", u"") && show->AddPictureIntoPicControl(photo, 1) &&
                    show->AddPictureIntoPicControl(photo, 2) && show->RequestFullPicture(1);
  show->SetPenColor(0x00FF0000u);  // blue
  return open;
}

void PenByteToInk(benchmark::State& state) {
  if (!OpenFullView()) {
    state.SkipWithError("the full view did not open");
    return;
  }
  PcSide pc;
  loopback::UdpSender sender(pc.Port());
  PixelReader reader;
  std::vector<double> samples;
  int row = kTop;
  int x = kLeft;
  sender.Send(PenBytes(0xF1, x, row));
  for (auto _ : state) {
    if (x + kStep > kRight) {
      sender.Send(PenBytes(0xF3, x, row));
      row += 30;
      x = kLeft;
      sender.Send(PenBytes(0xF1, x, row));
    }
    // The smoothed pointer lags a segment: a third of the way to the new point is drawn at once.
    const int target = x + kStep / 3;
    x += kStep;
    const auto start = Clock::now();
    sender.Send(PenBytes(0xF2, x, row));
    if (!UntilBlue(reader, target, row)) {
      state.SkipWithError("the pixel never turned blue");
      break;
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    state.SetIterationTime(elapsed.count());
    samples.push_back(elapsed.count() * 1e6);
  }
  sender.Send(PenBytes(0xF3, x, row));
  g_pen = ReportMicroseconds(state, samples);
  Singleton<PictureShowClass>::Instance()->CloseAllWindows();
}
BENCHMARK(PenByteToInk)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

void BareXTestMove(benchmark::State& state) {
  Display* display = XOpenDisplay(nullptr);
  std::vector<double> samples;
  int x = kLeft;
  for (auto _ : state) {
    x = x + kStep > kRight ? kLeft : x + kStep;
    const auto start = Clock::now();
    XTestFakeMotionEvent(display, -1, x, kTop, CurrentTime);
    XSync(display, False);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    state.SetIterationTime(elapsed.count());
    samples.push_back(elapsed.count() * 1e6);
  }
  XCloseDisplay(display);
  g_bare = ReportMicroseconds(state, samples);
}
BENCHMARK(BareXTestMove)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  XlibThreads::Init();
  PrivateScreen screen;
  if (!screen.Start(argc, argv)) return 1;
  RunBenchmarksLoggingTo("corvane_picture_show_ink_bench", argc, argv);
  if (g_bare.p50 > 0) {
    std::printf("pen byte to ink / bare XTest move: p50 %.1fx, p99 %.1fx\n", g_pen.p50 / g_bare.p50,
                g_pen.p99 / g_bare.p99);
  }
  return 0;
}
