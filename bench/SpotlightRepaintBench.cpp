// The spotlight's repaint after one move of the spot on a 3840 x 2160 screen (a private Xvfb):
// the union of the old and the new spot grown by 10 pixels, as the window repaints it, against a
// repaint of the whole window in the same run. Reports the time per repaint of each and their ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRegion>
#include <cstdlib>
#include <memory>

#include "presenter/overlays/SpotlightWindow.h"
#include "tests/support/XvfbDisplay.h"

namespace {

struct Screen {
  corvane::test::XvfbDisplay xvfb;
  std::unique_ptr<QApplication> app;
  std::unique_ptr<SpotlightWindow> window;
  QImage canvas{3840, 2160, QImage::Format_ARGB32_Premultiplied};
  int argc = 1;
  char name[32] = "spotlight_repaint_bench";
  char* argv[2] = {name, nullptr};

  bool Start() {
    if (!corvane::test::XvfbDisplay::Installed() || !xvfb.Start("3840x2160")) {
      return false;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    app = std::make_unique<QApplication>(argc, argv);
    window = std::make_unique<SpotlightWindow>(SpotlightCloseCallback());
    window->show();
    QApplication::processEvents();
    return true;
  }
};

std::unique_ptr<Screen> g_screen;

// Made on first use; main takes it down, X server last, after the runs.
Screen& TheScreen() {
  if (!g_screen) {
    g_screen = std::make_unique<Screen>();
    if (!g_screen->Start()) {
      g_screen->window.reset();
    }
  }
  return *g_screen;
}

double g_partialNs = 0;
double g_fullNs = 0;

// Paints `region` of the window after each move of the spot by 10 pixels to and fro.
void Repaint(benchmark::State& state, bool whole) {
  Screen& screen = TheScreen();
  if (!screen.window) {
    state.SkipWithError("no X server of 3840 x 2160");
    return;
  }
  SpotlightWindow& window = *screen.window;
  int step = 10;
  double total = 0;
  for (auto _ : state) {
    const QRect before = window.Spot();
    window.MoveSpot(step, 0);
    step = -step;
    const QRegion region = whole ? QRegion(window.rect())
                                 : QRegion(before.united(window.Spot()).adjusted(-10, -10, 10, 10));
    QElapsedTimer timer;
    timer.start();
    window.render(&screen.canvas, region.boundingRect().topLeft(), region, QWidget::DrawWindowBackground);
    total += static_cast<double>(timer.nsecsElapsed());
  }
  const double perRepaint = total / static_cast<double>(state.iterations());
  (whole ? g_fullNs : g_partialNs) = perRepaint;
  state.counters["us_per_repaint"] = perRepaint / 1000;
  if (g_partialNs > 0 && g_fullNs > 0) {
    state.counters["full_over_union"] = g_fullNs / g_partialNs;
  }
}

void BM_SpotlightUnionRepaint(benchmark::State& state) { Repaint(state, false); }
void BM_SpotlightFullRepaint(benchmark::State& state) { Repaint(state, true); }

BENCHMARK(BM_SpotlightUnionRepaint)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpotlightFullRepaint)->Iterations(50)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (g_screen) {
    g_screen->window.reset();
    g_screen->app.reset();
    g_screen.reset();
  }
  return 0;
}
