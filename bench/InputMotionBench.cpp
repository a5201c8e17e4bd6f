// The phone's pointer move through the elevated service: from the datagram on its command socket to
// the MotionNotify the X server reports on the root window, beside the same client moving the
// pointer with XTest itself in the same run. Starts its own Xvfb.

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchRun.h"
#include "bench/RunningCommandServer.h"
#include "platform/net/LocalDatagram.h"
#include "tests/support/XvfbDisplay.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMoves = 300;

// True once a MotionNotify on the root window has arrived, within 2 s.
bool AwaitMotion(Display* display) {
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  while (Clock::now() < deadline) {
    while (XPending(display) > 0) {
      XEvent event{};
      XNextEvent(display, &event);
      if (event.type == MotionNotify) return true;
    }
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    ::poll(&ready, 1, 20);
  }
  return false;
}

// Microseconds from each move's start to its MotionNotify, sorted; moves that never arrived are left out.
std::vector<double> Latencies(Display* display, const std::function<void(int)>& move) {
  std::vector<double> latencies;
  for (int i = 0; i < kMoves; ++i) {
    const auto start = Clock::now();
    move(i);
    if (AwaitMotion(display)) {
      latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
  }
  std::sort(latencies.begin(), latencies.end());
  return latencies;
}

// Outlives the service's own X connection, which closes at the program's exit.
bool g_haveDisplay = false;

void BM_DatagramToMotion(benchmark::State& state) {
  if (!g_haveDisplay) {
    state.SkipWithError("no Xvfb");
    return;
  }
  Display* display = XOpenDisplay(nullptr);
  XSelectInput(display, DefaultRootWindow(display), PointerMotionMask);
  XSync(display, False);
  RunningCommandServer server;
  platform::LocalDatagram client;
  // Alternating ends of a line, so that every move moves the pointer.
  const auto serviceMove = [&](int i) {
    const uint8_t x = (i % 2 == 0) ? 0x20 : 0x60;
    const uint8_t datagram[] = {0x00, 0xA2, x, 0x00, 0x40, 0x00};
    client.SendTo(datagram, sizeof datagram, server.Path(), 0);
  };
  const auto directMove = [&](int i) {
    XTestFakeMotionEvent(display, DefaultScreen(display), (i % 2 == 0) ? 128 : 384, 384, CurrentTime);
    XFlush(display);
  };
  std::vector<double> service, direct;
  for (auto _ : state) {
    service = Latencies(display, serviceMove);
    direct = Latencies(display, directMove);
  }
  state.counters["service_p50_us"] = Percentile(service, 0.5);
  state.counters["service_p99_us"] = Percentile(service, 0.99);
  state.counters["direct_p50_us"] = Percentile(direct, 0.5);
  state.counters["direct_p99_us"] = Percentile(direct, 0.99);
  state.counters["p50_ratio"] = Percentile(direct, 0.5) > 0 ? Percentile(service, 0.5) / Percentile(direct, 0.5) : 0;
  state.counters["p99_ratio"] = Percentile(direct, 0.99) > 0 ? Percentile(service, 0.99) / Percentile(direct, 0.99) : 0;
  state.counters["lost"] = 2 * kMoves - static_cast<double>(service.size() + direct.size());
  XCloseDisplay(display);
}
BENCHMARK(BM_DatagramToMotion)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  static corvane::test::XvfbDisplay xvfb;
  g_haveDisplay = corvane::test::XvfbDisplay::Installed() && xvfb.Start("1024x768");
  google::InitGoogleLogging(argv[0]);
  FLAGS_minloglevel = google::GLOG_WARNING;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
