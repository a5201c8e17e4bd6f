#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "presenter/annotation/AddAnnotationCommand.h"
#include "presenter/annotation/CurvePen.h"
#include "presenter/annotation/InkCheckpoints.h"
#include "presenter/annotation/ScreenAnnotationPluginMapper.h"
#include "presenter/tests/EngineHost.h"

namespace {

using corvane::test::EngineHost;

constexpr int kPageWidth = 320;
constexpr int kPageHeight = 240;
constexpr int kPageStrokes = 48;

// Stroke `n`: twelve points zigzagging across the page, 6 pixels wide, in a colour of its own, so
// that every stroke crosses most others.
std::shared_ptr<CurvePen> OwnColourStroke(int n) {
  auto pen = std::make_shared<CurvePen>();
  pen->SetColorAndWidth(static_cast<uint32_t>(0x203040 + n * 0x050B13) & 0xFFFFFF, 6);
  const auto at = [n](int i) {
    return QPoint(4 + i * (kPageWidth - 8) / 12, (n * 13 + (i % 2) * kPageHeight / 2 + i * 5) % kPageHeight);
  };
  pen->Begin(at(0));
  for (int i = 1; i < 12; ++i) {
    pen->MoveTo(at(i));
  }
  pen->End(at(12));
  return pen;
}

// Strokes `from` up to `to` recorded on the host's page as a redo records them.
void Record(EngineHost& host, int from, int to) {
  for (int n = from; n < to; ++n) {
    host.stack.push(
        new AddAnnotationCommand(OwnColourStroke(n), std::make_shared<ScreenAnnotationPluginMapper>(&host.engine)));
  }
}

// The phone's pen, down and moving across the page, not yet up.
void PhonePenWriting(EngineHost& host) {
  host.engine.PenDown(host.phonePen, QPoint(10, 200));
  for (int x = 30; x <= 300; x += 30) {
    host.engine.PenMove(host.phonePen, QPoint(x, 200 - x / 2));
  }
}

// The first `strokes` strokes drawn on a blank page of an engine of its own, with the phone's pen
// on top when it is down.
QImage FromBlank(int strokes, bool penDown) {
  EngineHost fresh(kPageWidth, kPageHeight);
  Record(fresh, 0, strokes);
  if (penDown) {
    PhonePenWriting(fresh);
  }
  EXPECT_TRUE(fresh.Settle());
  return fresh.engine.Canvas();
}

uint64_t WorkOf(const CurvePen& stroke) {
  uint64_t work = 0;
  for (std::size_t i = 0; i < stroke.Points(); ++i) {
    const QRect ink = stroke.SegmentInk(i, QTransform(), 1.0) & QRect(0, 0, kPageWidth, kPageHeight);
    work += AnnotationPlugin::Work::kSegmentWork + static_cast<uint64_t>(ink.width()) * ink.height();
  }
  return work;
}

// The most strokes between two copies: a copy is taken once a spacing's worth was drawn since the
// last one.
int StrokesBetweenCopies(uint64_t spacing) {
  int most = 0;
  for (int first = 0; first < kPageStrokes; ++first) {
    uint64_t since = 0;
    int n = first;
    while (n < kPageStrokes && since < spacing) {
      since += WorkOf(*OwnColourStroke(n++));
    }
    most = std::max(most, n - first);
  }
  return most;
}

// The undo history, a new canvas and a pen that stays down, each step checked against the page
// drawn from blank: the canvas the same pixel for pixel, the strokes drawn again at most those
// since the nearest copy of the canvas (what the whole page is is never drawn again for an undo or
// redo), the work cut into slices with the event loop running between them.
TEST(AnnotationRedrawTest, EveryStepShowsThePageDrawnFromBlankAndRedrawsAtMostASpanOfStrokes) {
  enum Kind { kUndo, kRedo, kNewCanvas, kPenDown, kPenUp };
  struct Step {
    Kind kind;
    int count;
  };
  struct Case {
    const char* name;
    // What the copies may take, in canvases; with too little, spans merge and are longer.
    std::size_t copies;
    std::vector<Step> steps;
  };
  const std::vector<Step> singleUndos(12, Step{kUndo, 1});
  const Case cases[] = {
      {"single undos across copies", 64, singleUndos},
      {"one step across many copies, then redos", 64, {{kUndo, 30}, {kRedo, 10}, {kUndo, 5}, {kRedo, 25}, {kUndo, 48}}},
      {"a canvas made anew, then undos and redos", 64, {{kNewCanvas, 0}, {kUndo, 7}, {kUndo, 1}, {kRedo, 3}}},
      {"the other pen down meanwhile", 64, {{kPenDown, 0}, {kUndo, 6}, {kRedo, 2}, {kUndo, 1}, {kPenUp, 0},
                                            {kUndo, 1}, {kUndo, 20}}},
      {"copies squeezed into two canvases", 2, {{kUndo, 1}, {kUndo, 20}, {kRedo, 12}, {kUndo, 1}, {kUndo, 30}}},
  };
  AnnotationPlugin::Work work;
  work.slice = 60000;  // about a stroke's worth
  work.spacing = 4 * work.slice;
  const int span = StrokesBetweenCopies(work.spacing);
  ASSERT_LT(span, kPageStrokes / 4);
  for (const Case& c : cases) {
    EngineHost host(kPageWidth, kPageHeight);
    work.checkpointCanvases = c.copies;
    host.engine.SetWorkForTesting(work);
    Record(host, 0, kPageStrokes);
    ASSERT_TRUE(host.Settle());
    ASSERT_EQ(host.engine.Canvas(), FromBlank(kPageStrokes, false)) << c.name;
    bool penDown = false;
    for (std::size_t s = 0; s < c.steps.size(); ++s) {
      const Step& step = c.steps[s];
      const std::string where = std::string(c.name) + ", step " + std::to_string(s);
      const AnnotationPlugin::Done before = host.engine.WorkDone();
      bool loopRanMeanwhile = false;
      switch (step.kind) {
        case kUndo:
          host.stack.setIndex(std::max(0, host.stack.index() - step.count));
          break;
        case kRedo:
          host.stack.setIndex(std::min(host.stack.count(), host.stack.index() + step.count));
          break;
        case kNewCanvas:
          host.engine.SetCanvasRect(RECT{0, 0, kPageWidth, kPageHeight});
          break;
        case kPenDown:
          PhonePenWriting(host);
          penDown = true;
          break;
        case kPenUp:
          host.engine.PenUp(host.phonePen, QPoint(310, 60));
          penDown = false;
          break;
      }
      // Queued after the step: it runs between two slices when the step takes more than one.
      QTimer probe;
      probe.setSingleShot(true);
      QObject::connect(&probe, &QTimer::timeout, [&] { loopRanMeanwhile = host.engine.Redrawing(); });
      probe.start(0);
      ASSERT_TRUE(host.Settle()) << where;
      const uint64_t redrawn = host.engine.WorkDone().strokesRedrawn - before.strokesRedrawn;
      const uint64_t slices = host.engine.WorkDone().slices - before.slices;
      if (step.kind == kPenUp) {
        // The pen's stroke is the page's last; the page before it and the stroke drawn on top.
        host.stack.undo();
        ASSERT_TRUE(host.Settle()) << where;
        EXPECT_EQ(host.engine.Canvas(), FromBlank(host.stack.index(), false)) << where;
        host.stack.redo();
        ASSERT_TRUE(host.Settle()) << where;
        continue;
      }
      if (step.kind == kNewCanvas) {
        EXPECT_EQ(redrawn, static_cast<uint64_t>(host.stack.index())) << where;
      } else if (c.copies > 2) {
        EXPECT_LE(redrawn, static_cast<uint64_t>(span)) << where;
      }
      if (slices > 1) {
        EXPECT_TRUE(loopRanMeanwhile) << where;
      }
      const int strokes = std::min(host.stack.index(), kPageStrokes);
      EXPECT_EQ(host.engine.Canvas(), FromBlank(strokes, penDown)) << where << ", " << strokes << " strokes";
      EXPECT_LE(host.engine.CheckpointBytes(), c.copies * static_cast<std::size_t>(host.engine.Canvas().sizeInBytes()))
          << where;
    }
  }
}

// A copy of a canvas, made again tile by tile: the same pixels, whatever the tile holds (nothing,
// a few long runs, pixels each unlike the next); a tile unchanged since the copy before is shared.
TEST(AnnotationRedrawTest, ACopyOfTheCanvasComesBackPixelForPixel) {
  const QSize size(150, 70);  // tiles cut at the right and bottom edges
  QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(0);
  InkCheckpoints copies;
  copies.Reset(size, 0, 1 << 20);
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < 40; ++x) {
      canvas.setPixel(x, y, qPremultiply(qRgba(x * 6, y * 3, 200, 255)));  // each pixel unlike the next
    }
    for (int x = 90; x < 150; ++x) {
      canvas.setPixel(x, y, y < 35 ? 0xFF0000FFu : 0xFF00FF00u);  // long runs
    }
  }
  copies.Changed(canvas.rect());
  copies.Take(canvas, InkCheckpoints::Mark{3, 100});
  const std::size_t first = copies.Bytes();
  const QImage three = canvas;
  for (int x = 130; x < 150; ++x) {
    canvas.setPixel(x, 65, 0xFFFFFFFFu);
  }
  copies.Changed(QRect(130, 65, 20, 1));
  copies.Take(canvas, InkCheckpoints::Mark{5, 100});
  EXPECT_LT(copies.Bytes() - first, first / 2) << "the unchanged tiles are shared";

  for (const auto& [strokes, expected] : {std::make_pair(std::size_t{3}, three), std::make_pair(std::size_t{5}, canvas)}) {
    QImage restored(size, QImage::Format_ARGB32_Premultiplied);
    restored.fill(0xFF123456u);
    const InkCheckpoints::Mark mark = copies.Nearest(strokes + 1);
    ASSERT_EQ(mark.strokes, strokes);
    copies.Restore(restored, mark.strokes, 0, copies.TileCount());
    EXPECT_EQ(restored, expected) << strokes;
  }
  QImage blank(size, QImage::Format_ARGB32_Premultiplied);
  blank.fill(0xFF123456u);
  copies.Restore(blank, copies.Nearest(2).strokes, 0, copies.TileCount());
  QImage empty(size, QImage::Format_ARGB32_Premultiplied);
  empty.fill(0);
  EXPECT_EQ(blank, empty) << "below every copy: blank";
}

}  // namespace
