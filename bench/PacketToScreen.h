#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <utility>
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

  // Black for a point off the screen.
  uint32_t Rgb(int x, int y) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
      return 0;
    }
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
// next starts `rowStep` lower at `left`, or at `top` again once it would pass `bottom` (a walk
// that goes on for longer than the screen holds rows: its windows must be made anew by then).
struct PenWalk {
  int left;
  int right;
  int top;
  int step;
  int rowStep;
  int bottom = std::numeric_limits<int>::max();
  int x = left;
  int row = top;

  bool RowEnds() const { return x + step > right; }
  void NextRow() {
    row = row + rowStep > bottom ? top : row + rowStep;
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

// The phone's pen along `walk` in datagrams to `port` while it lives: down (`commands` + 1) at its
// start and at each row's start, up (+ 3) at each row's end and at its end. `walk` goes on from
// where the walker before left it, so that walkers one after another never draw the same pixels.
class PenWalker {
 public:
  PenWalker(uint16_t port, PenWalk& walk, uint8_t commands, PenDatagram datagram, bool (*wanted)(uint32_t),
            std::function<void()> between = {})
      : sender_(port),
        walk_(walk),
        commands_(commands),
        datagram_(std::move(datagram)),
        wanted_(wanted),
        between_(std::move(between)) {
    sender_.Send(datagram_(commands_ + 1, walk_.x, walk_.row));
  }
  ~PenWalker() { sender_.Send(datagram_(commands_ + 3, walk_.x, walk_.row)); }
  PenWalker(const PenWalker&) = delete;
  PenWalker& operator=(const PenWalker&) = delete;

  // One move (+ 2): microseconds until the pixel a third of the way along it is `wanted`, negative
  // when it never was. `between` runs between reads as for UntilPixel.
  double Move() {
    if (walk_.RowEnds()) {
      sender_.Send(datagram_(commands_ + 3, walk_.x, walk_.row));
      walk_.NextRow();
      sender_.Send(datagram_(commands_ + 1, walk_.x, walk_.row));
    }
    // A smoothed pen lags a segment: a third of the way to the new point is drawn at once.
    const int target = walk_.Step();
    const auto start = Clock::now();
    sender_.Send(datagram_(commands_ + 2, walk_.x, walk_.row));
    if (!UntilPixel(pixel_, target, walk_.row, wanted_, between_)) {
      return -1;
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }

 private:
  loopback::UdpSender sender_;
  ScreenPixel pixel_;
  PenWalk& walk_;
  const uint8_t commands_;
  const PenDatagram datagram_;
  bool (*const wanted_)(uint32_t);
  const std::function<void()> between_;
};

// Runs the benchmark's iterations as moves of a PenWalker (see there); the samples in microseconds.
inline std::vector<double> TimePenWalk(benchmark::State& state, uint16_t port, PenWalk walk, uint8_t commands,
                                       const PenDatagram& datagram, bool (*wanted)(uint32_t),
                                       const std::function<void()>& between = {}) {
  PenWalker walker(port, walk, commands, datagram, wanted, between);
  std::vector<double> samples;
  for (auto _ : state) {
    const double microseconds = walker.Move();
    if (microseconds < 0) {
      state.SkipWithError("the pixel never took the pen's colour");
      break;
    }
    state.SetIterationTime(microseconds / 1e6);
    samples.push_back(microseconds);
  }
  return samples;
}

// The last line of the benchmark: `what`'s p50 and p99 beside its anchor's, and their ratios.
inline void PrintRatio(const char* what, const Percentiles& measured, const Percentiles& anchor) {
  if (anchor.p50 > 0 && anchor.p99 > 0) {
    std::printf("%s: p50 %.0f us / %.0f us = %.2fx, p99 %.0f us / %.0f us = %.2fx\n", what, measured.p50, anchor.p50,
                measured.p50 / anchor.p50, measured.p99, anchor.p99, measured.p99 / anchor.p99);
  }
}

}  // namespace packet_to_screen
