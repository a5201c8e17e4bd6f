// The laser pen's trail window on the headless platform: CPU time per second of the whole process
// and time per paint, while the pen moves at 120 points a second, against the same window idle
// (only its 33 ms ageing timer) in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "presenter/overlays/LaserPenTailWindow.h"

namespace {

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Times every paint of the window.
class TimedTailWindow : public LaserPenTailWindow {
 public:
  double paintSeconds = 0;
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QElapsedTimer timer;
    timer.start();
    LaserPenTailWindow::paintEvent(event);
    paintSeconds += static_cast<double>(timer.nsecsElapsed()) / 1e9;
    ++paints;
  }
};

QApplication& App() {
  static int argc = 1;
  static char name[] = "laser_pen_tail_bench";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// One second of the event loop per iteration; `pointsPerSecond` 0 leaves the window idle.
void RunTrail(benchmark::State& state, int pointsPerSecond) {
  App();
  TimedTailWindow window;
  window.show();
  QTimer feeder;
  int step = 0;
  QObject::connect(&feeder, &QTimer::timeout, [&] {
    const double angle = step++ * 0.05;
    window.AddPoint(960 + static_cast<int>(400 * std::cos(angle)), 540 + static_cast<int>(300 * std::sin(angle)));
  });
  if (pointsPerSecond > 0) {
    feeder.start(1000 / pointsPerSecond);
  }
  double cpu = 0;
  for (auto _ : state) {
    const double start = ProcessCpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    cpu += ProcessCpuSeconds() - start;
  }
  state.counters["cpu_ms_per_s"] = benchmark::Counter(cpu * 1000 / static_cast<double>(state.iterations()));
  state.counters["paints_per_s"] =
      benchmark::Counter(static_cast<double>(window.paints) / static_cast<double>(state.iterations()));
  state.counters["ms_per_paint"] =
      benchmark::Counter(window.paints > 0 ? window.paintSeconds * 1000 / window.paints : 0);
}

void BM_TailWindowIdle(benchmark::State& state) { RunTrail(state, 0); }
void BM_TailWindowAt120PointsPerSecond(benchmark::State& state) { RunTrail(state, 120); }

BENCHMARK(BM_TailWindowIdle)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TailWindowAt120PointsPerSecond)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
