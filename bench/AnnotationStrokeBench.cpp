// The annotation engine's drawing costs on a 3840 x 2160 canvas (headless Qt):
//  - MoveRedrawsWholePath/<points>: what one pen move would cost if the whole stroke of that many
//    points were drawn again;
//  - MoveDrawsNewestSegment/<points>: the same stroke with only the newest segment drawn, as the
//    engine draws a move;
//  - StrokeOnAPageOf/<strokes>: one stroke of 40 points through the engine (drawn as written and
//    recorded on the page's undo stack) on a page that holds that many strokes already. It takes
//    turns, stroke by stroke, with its anchor: the same stroke's 40 segments drawn alone with the
//    same pen on a canvas of the same size (alone_p50_us); the ratios of the medians are printed
//    last;
//  - UndoOnAPageOf/<strokes>/<colour>: undoing the last of a page of that many strokes of 200
//    points, each from the left edge to the right at a slant of its own (every stroke crosses
//    nearly every other), 10 pixels wide, until the canvas shows it, then doing it again; colour 0
//    draws the last stroke in the page's colour (the best case: where it crosses the others it
//    changed few pixels), 1 in a colour of its own (the usual case). Reports the memory the page's
//    strokes and what the engine keeps to undo them take (page_MB), the undo's median and the
//    redo's, which draws the stroke again (its anchor: the engine's own work, not an outside
//    program's), and the strokes drawn anew (redrawn); the ratios of the medians are printed
//    last, the usual case first;
//  - StepBackOnAForgedPage: a page of 1000 strokes of 16 points, 40 pixels wide, each across the
//    canvas in a colour of its own (what a forger's datagrams draw), then one undo step of 500 and
//    20 single undos, each until the canvas shows it; reports the longest stretch the GUI thread
//    worked without its event loop running (longest_slice_ms), the strokes drawn again, the
//    copies' memory, and as the anchor the 500 strokes left drawn from blank with QPainter;
//  - Redraw500Strokes: AnnotationPlugin::Redraw with 500 recorded strokes of 40 points, as after a
//    zoom or turn of a picture; reports the canvas's and the undo history's memory.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QPainter>
#include <QPainterPath>
#include <QUndoGroup>
#include <QUndoStack>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "bench/BenchRun.h"
#include "presenter/annotation/AnnotationPlugin.h"
#include "presenter/annotation/CurvePen.h"
#include "presenter/annotation/ScreenAnnotationPluginMapper.h"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

// A wandering point for stroke `stroke`, step `i`: long strokes cross the canvas several times.
QPoint PathPoint(int stroke, int i) {
  const int x = 100 + (i * 7 + stroke * 13) % (kWidth - 200);
  const int y = 100 + (stroke * 41 + (i % 50) * 9) % (kHeight - 200);
  return QPoint(x, y);
}

QImage Canvas() {
  QImage canvas(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(0);
  return canvas;
}

// Runs the event loop until the engine's canvas shows its strokes; the longest the loop waited for
// one turn (a slice of the engine's work), in milliseconds.
double Settle(const AnnotationPlugin& engine) {
  double longest = 0;
  while (engine.Redrawing()) {
    const auto start = std::chrono::steady_clock::now();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    longest = std::max(longest,
                       std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return longest;
}

// The event loop's turn between two taps: what the engine may do at once comes back.
void BetweenTaps() {
  QEventLoop pause;
  QTimer::singleShot(1, &pause, &QEventLoop::quit);
  pause.exec();
}

double MicrosecondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

CurvePen StrokeOf(int points) {
  CurvePen pen;
  pen.SetColorAndWidth(0x0000FF, 8);
  pen.Begin(PathPoint(0, 0));
  for (int i = 1; i < points; ++i) {
    pen.MoveTo(PathPoint(0, i));
  }
  return pen;
}

void MoveRedrawsWholePath(benchmark::State& state) {
  QImage canvas = Canvas();
  const CurvePen pen = StrokeOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    pen.Render(canvas, QTransform(), 1.0);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MoveRedrawsWholePath)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void MoveDrawsNewestSegment(benchmark::State& state) {
  QImage canvas = Canvas();
  const int points = static_cast<int>(state.range(0));
  const QPoint a = PathPoint(0, points - 3);
  const QPoint b = PathPoint(0, points - 2);
  const QPoint c = PathPoint(0, points - 1);
  QPainterPath segment;
  segment.moveTo(a);
  segment.cubicTo(b, b, c);
  for (auto _ : state) {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::red, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(segment);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MoveDrawsNewestSegment)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Stroke `stroke` of 40 points with the mouse pen.
void DrawStroke(AnnotationPlugin& engine, int stroke) {
  engine.PenDown(0, PathPoint(stroke, 0));
  for (int i = 1; i < 40; ++i) {
    engine.PenMove(0, PathPoint(stroke, i));
  }
  engine.PenUp(0, PathPoint(stroke, 40));
}

// The engine records its strokes on `stack` and draws them blue, 8 pixels wide.
void UndoAndBluePen(AnnotationPlugin& engine, QUndoGroup& group, QUndoStack& stack) {
  group.addStack(&stack);
  group.setActiveStack(&stack);
  engine.SetUndoGroup(&group);
  engine.SetPenColor(0, 0x0000FF);
  engine.SetPenWidth(0, 8);
}

// A canvas of kWidth x kHeight whose engine records its strokes, blue and 8 pixels wide, on a page.
struct Page {
  Page() {
    host.resize(kWidth, kHeight);
    engine.Attach(&host, std::make_shared<ScreenAnnotationPluginMapper>(&engine));
    UndoAndBluePen(engine, group, stack);
  }

  QWidget host;
  AnnotationPlugin engine;
  QUndoGroup group;
  QUndoStack stack;
};

// The anchor of stroke `stroke`: its 40 segments drawn alone, each by a painter of its own as the
// engine draws each move, without smoothing, recording or bookkeeping.
void DrawSegmentsAlone(QImage& canvas, int stroke) {
  for (int i = 1; i <= 40; ++i) {
    const QPoint a = PathPoint(stroke, std::max(i - 2, 0));
    const QPoint b = PathPoint(stroke, i - 1);
    QPainterPath segment;
    segment.moveTo(a);
    segment.cubicTo(b, b, PathPoint(stroke, i));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::red, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(segment);
  }
}

// The medians of StrokeOnAPageOf and its anchor in microseconds, by the strokes the page holds.
std::map<int, std::pair<double, double>> g_strokeMedians;

void StrokeOnAPageOf(benchmark::State& state) {
  Page page;
  AnnotationPlugin& engine = page.engine;
  QUndoStack& stack = page.stack;
  const int strokes = static_cast<int>(state.range(0));
  for (int s = 0; s < strokes; ++s) {
    DrawStroke(engine, s);
  }
  QImage canvas = Canvas();
  std::vector<double> strokeUs;
  std::vector<double> aloneUs;
  bool engineFirst = true;
  int next = strokes;
  for (auto _ : state) {
    for (bool byEngine : {engineFirst, !engineFirst}) {
      const auto start = std::chrono::steady_clock::now();
      if (byEngine) {
        DrawStroke(engine, next);
      } else {
        DrawSegmentsAlone(canvas, next);
      }
      (byEngine ? strokeUs : aloneUs)
          .push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetIterationTime(strokeUs.back() / 1e6);
    // The page stays at its size: the stroke is undone again, unmeasured.
    stack.undo();
    Settle(engine);
    ++next;
    engineFirst = !engineFirst;
  }
  g_strokeMedians[strokes] = {Percentile(strokeUs, 0.5), Percentile(aloneUs, 0.5)};
  state.counters["strokes"] = strokes;
  state.counters["alone_p50_us"] = g_strokeMedians[strokes].second;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StrokeOnAPageOf)->Arg(0)->Arg(100)->Arg(400)->Arg(900)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Stroke `stroke` of 200 points from the left edge to the right, slanting and trembling a little
// as a hand writes, a different slant for each.
void DrawAcross(AnnotationPlugin& engine, int stroke) {
  const int from = 20 + (stroke * 97) % (kHeight - 40);
  const int to = kHeight - 20 - (stroke * 53) % (kHeight - 40);
  const auto at = [&](int i) {
    return QPoint(20 + i * (kWidth - 40) / 200, from + (to - from) * i / 200 + (i % 3) * 4);
  };
  engine.PenDown(0, at(0));
  for (int i = 1; i < 200; ++i) {
    engine.PenMove(0, at(i));
  }
  engine.PenUp(0, at(200));
}

// Heap in use, large (mapped) blocks included.
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The medians of UndoOnAPageOf and of its redo in microseconds, by colour case and page's strokes.
std::map<std::pair<int, int>, std::pair<double, double>> g_undoMedians;

void UndoOnAPageOf(benchmark::State& state) {
  const size_t before = HeapInUse();
  Page page;
  page.engine.SetPenWidth(0, 10);
  const size_t canvas = HeapInUse();
  const int strokes = static_cast<int>(state.range(0));
  for (int s = 0; s <= strokes; ++s) {
    if (s == strokes && state.range(1) != 0) {
      page.engine.SetPenColor(0, 0x00A0FF);  // orange on the blue page
    }
    DrawAcross(page.engine, s);
  }
  const size_t held = HeapInUse() - canvas;
  QUndoStack& stack = page.stack;
  std::vector<double> undoUs;
  std::vector<double> redoUs;
  const uint64_t redrawnBefore = page.engine.WorkDone().strokesRedrawn;
  BetweenTaps();
  for (auto _ : state) {
    undoUs.push_back(MicrosecondsOf([&] {
      stack.undo();
      Settle(page.engine);
    }));
    state.SetIterationTime(undoUs.back() / 1e6);
    redoUs.push_back(MicrosecondsOf([&] {
      stack.redo();
      Settle(page.engine);
    }));
    BetweenTaps();
  }
  state.counters["strokes"] = strokes;
  state.counters["page_MB"] = static_cast<double>(held) / (1 << 20);
  state.counters["canvas_MB"] = static_cast<double>(canvas - before) / (1 << 20);
  state.counters["undo_p50_us"] = Percentile(undoUs, 0.5);
  state.counters["undo_p90_us"] = Percentile(undoUs, 0.9);
  // Strokes drawn again while a canvas was drawn anew, in all the rounds: none while each undo puts
  // back what its stroke was drawn over.
  state.counters["redrawn"] = static_cast<double>(page.engine.WorkDone().strokesRedrawn - redrawnBefore);
  state.counters["redo_p50_us"] = Percentile(redoUs, 0.5);
  g_undoMedians[{static_cast<int>(state.range(1)), strokes}] = {Percentile(undoUs, 0.5), Percentile(redoUs, 0.5)};
}
// The redo between two undos costs a stroke: a fixed count of rounds.
BENCHMARK(UndoOnAPageOf)
    ->ArgsProduct({{0, 100, 999}, {0, 1}})
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Forged stroke `n`: 16 points from the left edge to the right at a slant of its own.
QPoint ForgedPoint(int n, int i) {
  const int from = 40 + (n * 7919) % (kHeight - 80);
  const int to = 40 + (n * 104729 + kHeight / 2) % (kHeight - 80);
  return QPoint(60 + i * (kWidth - 120) / 16, from + (to - from) * i / 16);
}

uint32_t ForgedColour(int n) { return static_cast<uint32_t>(0xA00000 + (n / 100) * 20 * 256 + (n % 100) * 2 + 16); }

// Each run's step back of 500 and its anchor, in milliseconds, for the ratio of their medians.
std::vector<double> g_forgedStepMs;
std::vector<double> g_forgedAnchorMs;

void StepBackOnAForgedPage(benchmark::State& state) {
  constexpr int kStrokes = 1000;
  for (auto _ : state) {
    Page page;
    page.engine.SetPenWidth(0, 40);
    const size_t canvas = HeapInUse();
    for (int n = 0; n < kStrokes; ++n) {
      page.engine.SetPenColor(0, ForgedColour(n));
      page.engine.PenDown(0, ForgedPoint(n, 0));
      for (int i = 1; i < 16; ++i) {
        page.engine.PenMove(0, ForgedPoint(n, i));
      }
      page.engine.PenUp(0, ForgedPoint(n, 16));
    }
    BetweenTaps();
    const size_t held = HeapInUse() - canvas;
    const uint64_t redrawnBefore = page.engine.WorkDone().strokesRedrawn;
    double longest = 0;
    const double stepMs = MicrosecondsOf([&] {
                            page.stack.setIndex(kStrokes - 500);
                            longest = Settle(page.engine);
                          }) / 1000;
    const uint64_t stepRedrawn = page.engine.WorkDone().strokesRedrawn - redrawnBefore;
    std::vector<double> singleMs;
    for (int i = 0; i < 20; ++i) {
      BetweenTaps();
      singleMs.push_back(MicrosecondsOf([&] {
                           page.stack.undo();
                           longest = std::max(longest, Settle(page.engine));
                         }) /
                         1000);
    }
    // The anchor: the 480 strokes left drawn from blank, each whole, with QPainter.
    QImage plain = Canvas();
    const double anchorMs = MicrosecondsOf([&] {
                              QPainter painter(&plain);
                              painter.setRenderHint(QPainter::Antialiasing);
                              for (int n = 0; n < kStrokes - 520; ++n) {
                                QPainterPath path(ForgedPoint(n, 0));
                                for (int i = 1; i <= 16; ++i) {
                                  path.lineTo(ForgedPoint(n, i));
                                }
                                painter.setPen(QPen(QColor(0, 0, 0xFF), 40, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                                painter.drawPath(path);
                              }
                            }) / 1000;
    g_forgedStepMs.push_back(stepMs);
    g_forgedAnchorMs.push_back(anchorMs);
    state.SetIterationTime(stepMs / 1000);
    state.counters["step_500_ms"] = stepMs;
    state.counters["step_redrawn"] = static_cast<double>(stepRedrawn);
    state.counters["single_p50_ms"] = Percentile(singleMs, 0.5);
    state.counters["single_max_ms"] = Percentile(singleMs, 1.0);
    state.counters["longest_slice_ms"] = longest;
    state.counters["copies_MB"] = static_cast<double>(page.engine.CheckpointBytes()) / (1 << 20);
    state.counters["page_MB"] = static_cast<double>(held) / (1 << 20);
    state.counters["anchor_480_from_blank_ms"] = anchorMs;
  }
}
// One run is one sample of a step that moves with the machine's load: several, and their medians.
BENCHMARK(StepBackOnAForgedPage)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

void Redraw500Strokes(benchmark::State& state) {
  QWidget host;
  host.resize(kWidth, kHeight);
  const size_t before = HeapInUse();
  AnnotationPlugin engine;
  engine.Attach(&host, std::make_shared<ScreenAnnotationPluginMapper>(&engine));
  const size_t withCanvas = HeapInUse();
  QUndoGroup group;
  QUndoStack stack;
  UndoAndBluePen(engine, group, stack);
  for (int s = 0; s < 500; ++s) {
    DrawStroke(engine, s);
  }
  const size_t withHistory = HeapInUse();
  for (auto _ : state) {
    engine.Redraw();
    Settle(engine);
  }
  state.counters["canvas_MB"] = static_cast<double>(withCanvas - before) / (1 << 20);
  state.counters["history_MB"] = static_cast<double>(withHistory - withCanvas) / (1 << 20);
  state.counters["strokes"] = stack.count();
}
BENCHMARK(Redraw500Strokes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  RunBenchmarksLoggingTo("corvane_annotation_bench", argc, argv);
  for (const auto& [strokes, medians] : g_strokeMedians) {
    if (medians.second > 0) {
      std::printf("a stroke on a page of %d / its segments drawn alone: p50 %.0f us / %.0f us = %.2fx\n", strokes,
                  medians.first, medians.second, medians.first / medians.second);
    }
  }
  if (!g_forgedStepMs.empty()) {
    const double step = Percentile(g_forgedStepMs, 0.5);
    const double anchor = Percentile(g_forgedAnchorMs, 0.5);
    std::printf("a forged page's step back of 500 / the rest drawn from blank: p50 %.0f ms / %.0f ms = %.2fx "
                "(%zu runs; steps %.0f-%.0f ms, anchors %.0f-%.0f ms)\n",
                step, anchor, step / anchor, g_forgedStepMs.size(), Percentile(g_forgedStepMs, 0.0),
                Percentile(g_forgedStepMs, 1.0), Percentile(g_forgedAnchorMs, 0.0), Percentile(g_forgedAnchorMs, 1.0));
  }
  for (const int colour : {1, 0}) {
    for (const auto& [key, medians] : g_undoMedians) {
      if (key.first == colour && medians.second > 0) {
        std::printf("undo on a page of %d, the last stroke %s / its own redo: p50 %.0f us / %.0f us = %.3fx\n",
                    key.second, colour != 0 ? "in a colour of its own" : "in the page's colour", medians.first,
                    medians.second, medians.first / medians.second);
      }
    }
  }
  return 0;
}
