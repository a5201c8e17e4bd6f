#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include <boost/asio/ip/address_v4.hpp>

#include "bench/BenchRun.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/dispatch/ZLProtocolHandler.h"
#include "phone/link/queue/PacketWorkerPool.h"
#include "phone/link/queue/ReceivedPacketQueue.h"
#include "phone/link/server/ClientUdpCommandServer.h"
#include "phone/tests/LoopbackPeer.h"
#include "phone/tests/SilentPhone.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// What the benchmarks share that time a phone packet until the private screen shows it: the PC side
// on loopback, a pixel read back on a connection of its own, the timed iterations and the ratio
// line. Include after Qt's headers: it brings in Xlib.
namespace packet_to_screen {

using Clock = std::chrono::steady_clock;

// The PC side as the program builds it, on loopback: UDP command server, queue, one worker and the
// dispatcher, serving one feature (which outlives it) on a silent phone at 127.0.0.1.
class PcSide {
 public:
  explicit PcSide(PhoneFeature& feature)
      : registry_(phone_), dispatch_(registry_), workers_([this](const CommandPacket& p) { dispatch_.ProcessPacket(p); }) {
    registry_.Register(feature, 0);
    workers_.Start(&queue_, 1);
    server_.Init(&queue_, 1, boost::asio::ip::address_v4::loopback(), 0);
  }
  ~PcSide() { workers_.Stop(); }
  uint16_t Port() const { return server_.LocalPort(); }

 private:
  SilentPhone phone_{"127.0.0.1"};
  PhoneFeatureRegistry registry_;
  ZLProtocolHandler dispatch_;
  ReceivedPacketQueue queue_;
  PacketWorkerPool workers_;
  ClientUdpCommandServer server_;
};

// One pixel of the screen as 0xRRGGBB, read on an X connection of its own.
class ScreenPixel {
 public:
  ScreenPixel() : display_(XOpenDisplay(nullptr)) {}
  ~ScreenPixel() { XCloseDisplay(display_); }
  ScreenPixel(const ScreenPixel&) = delete;
  ScreenPixel& operator=(const ScreenPixel&) = delete;

  uint32_t Rgb(int x, int y) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    const auto p = static_cast<uint32_t>(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return p & 0xFFFFFFu;
  }

 private:
  Display* display_;
};

inline bool IsRed(uint32_t rgb) { return ((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) < 60 && (rgb & 0xFF) < 60; }
inline bool IsBlue(uint32_t rgb) { return (rgb & 0xFF) > 200 && ((rgb >> 8) & 0xFF) < 60 && ((rgb >> 16) & 0xFF) < 60; }

// Reads the pixel until `wanted` holds for it, running `between` (if any) after each miss; false
// after a second.
inline bool UntilPixel(ScreenPixel& pixel, int x, int y, bool (*wanted)(uint32_t),
                       const std::function<void()>& between = {}) {
  const auto deadline = Clock::now() + std::chrono::seconds(1);
  while (!wanted(pixel.Rgb(x, y))) {
    if (Clock::now() > deadline) {
      return false;
    }
    if (between) {
      between();
    }
  }
  return true;
}

// A pen's walk along rows of the screen, `step` pixels a move; a row ends before `right` and the
// next starts `rowStep` lower at `left`.
struct PenWalk {
  int left;
  int right;
  int top;
  int step;
  int rowStep;
  int x = left;
  int row = top;

  bool RowEnds() const { return x + step > right; }
  void NextRow() {
    row += rowStep;
    x = left;
  }
  // One step along the row; the pixel a third of the way, which a smoothed pen draws at once.
  int Step() {
    const int third = x + step / 3;
    x += step;
    return third;
  }
};

// Runs the benchmark's iterations: `ready` (if any) does the untimed part of each, `timed` the
// timed part, false when the screen never showed it (the run then ends with `failure`). The
// samples in microseconds.
inline std::vector<double> TimeIterations(benchmark::State& state, const std::function<bool()>& timed,
                                          const char* failure, const std::function<void()>& ready = {}) {
  std::vector<double> samples;
  for (auto _ : state) {
    if (ready) {
      ready();
    }
    const auto start = Clock::now();
    if (!timed()) {
      state.SkipWithError(failure);
      break;
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    state.SetIterationTime(elapsed.count());
    samples.push_back(elapsed.count() * 1e6);
  }
  return samples;
}

// The phone's pen datagram: `command` at screen point (x, y).
using PenDatagram = std::function<std::vector<uint8_t>(uint8_t command, int x, int y)>;

// Walks the phone's pen along `walk` in datagrams to `port`: down (`commands` + 1) at each row's
// start, one move (+ 2) per iteration timed until the pixel a third of the way along it is `wanted`,
// and up (+ 3) at each row's end. `between` runs between reads as for UntilPixel.
inline std::vector<double> TimePenWalk(benchmark::State& state, uint16_t port, PenWalk walk, uint8_t commands,
                                       const PenDatagram& datagram, bool (*wanted)(uint32_t),
                                       const std::function<void()>& between = {}) {
  loopback::UdpSender sender(port);
  ScreenPixel pixel;
  int target = 0;
  sender.Send(datagram(commands + 1, walk.x, walk.row));
  std::vector<double> samples = TimeIterations(
      state,
      [&] {
        sender.Send(datagram(commands + 2, walk.x, walk.row));
        return UntilPixel(pixel, target, walk.row, wanted, between);
      },
      "the pixel never took the pen's colour",
      [&] {
        if (walk.RowEnds()) {
          sender.Send(datagram(commands + 3, walk.x, walk.row));
          walk.NextRow();
          sender.Send(datagram(commands + 1, walk.x, walk.row));
        }
        // A smoothed pen lags a segment: a third of the way to the new point is drawn at once.
        target = walk.Step();
      });
  sender.Send(datagram(commands + 3, walk.x, walk.row));
  return samples;
}

// The last line of the benchmark: `what`'s p50 and p99 over its anchor's.
inline void PrintRatio(const char* what, const Percentiles& measured, const Percentiles& anchor) {
  if (anchor.p50 > 0 && anchor.p99 > 0) {
    std::printf("%s: p50 %.1fx, p99 %.1fx\n", what, measured.p50 / anchor.p50, measured.p99 / anchor.p99);
  }
}

}  // namespace packet_to_screen
