#include <gtest/gtest.h>

#include <QMouseEvent>

#include <time.h>

#include <climits>
#include <functional>
#include <vector>

#include "presenter/annotation/AddAnnotationCommand.h"
#include "presenter/annotation/InkLimits.h"
#include "presenter/tests/EngineHost.h"

namespace {

using corvane::test::EngineHost;

TEST(AnnotationPluginTest, APressAndAReleaseMakeARoundDotOfAtLeastThreePixels) {
  struct Case {
    int width;
    int drawn;
  } cases[] = {{0, 3}, {1, 3}, {3, 3}, {-7, 3}, {12, 12}, {INT_MAX, 200}};
  for (const Case& c : cases) {
    EngineHost host(400, 400, c.width);
    EXPECT_TRUE(host.engine.PenDown(0, QPoint(200, 200)));
    EXPECT_TRUE(host.engine.PenUp(0, QPoint(200, 200)));
    ASSERT_EQ(host.stack.count(), 1) << c.width;
    const QRect ink = host.InkBounds();
    // A one-pixel line with round caps: as tall as the pen, one pixel wider.
    EXPECT_NEAR(ink.height(), c.drawn, 2) << c.width;
    EXPECT_NEAR(ink.width(), c.drawn + 1, 2) << c.width;
    EXPECT_NEAR(ink.center().y(), 200, 1) << c.width;
    if (c.drawn >= 12) {
      // Round, not square: the bounding box's corners stay empty.
      EXPECT_FALSE(host.Inked(ink.left(), ink.top())) << c.width;
      EXPECT_FALSE(host.Inked(ink.right(), ink.bottom())) << c.width;
      EXPECT_TRUE(host.Red(200, 200)) << c.width;
    }
  }
}

TEST(AnnotationPluginTest, PointsOnTheRightAndBottomEdgesCountAsInside) {
  struct Case {
    QPoint point;
    bool inside;
  } cases[] = {{{0, 0}, true},      {{200, 100}, true},  {{200, 50}, true}, {{100, 100}, true},
               {{201, 50}, false},  {{100, 101}, false}, {{-1, 0}, false},  {{0, -1}, false}};
  for (const Case& c : cases) {
    EngineHost host;
    EXPECT_EQ(host.engine.PenDown(0, c.point), c.inside) << c.point.x() << "," << c.point.y();
  }
}

TEST(AnnotationPluginTest, ADragReleasedOutsideEndsOnTheClampedBorderAndGoesNoFurther) {
  EngineHost host(200, 100);
  ASSERT_TRUE(host.engine.SetDrawingArea(RECT{0, 0, 150, 100}));
  host.engine.PenDown(0, QPoint(50, 50));
  host.engine.PenMove(0, QPoint(100, 50));
  host.engine.PenMove(0, QPoint(180, 50));  // leaves at (150, 50)
  host.engine.PenMove(0, QPoint(190, 20));
  host.engine.PenUp(0, QPoint(195, 10));
  ASSERT_EQ(host.stack.count(), 1);
  EXPECT_TRUE(host.Red(148, 50));
  // Nothing beyond the round end of a pen 8 pixels wide.
  EXPECT_LE(host.InkBounds().right(), 150 + 4 + 1);
}

TEST(AnnotationPluginTest, AReleaseOutsideWithoutAnExitLeavesTheStrokeOpenUntilTheNextPress) {
  EngineHost host(200, 100);
  host.engine.PenDown(0, QPoint(20, 50));
  host.engine.PenMove(0, QPoint(60, 50));
  host.engine.PenUp(0, QPoint(300, 50));
  EXPECT_EQ(host.stack.count(), 0);
  host.engine.PenDown(0, QPoint(150, 20));
  EXPECT_EQ(host.stack.count(), 1);
  host.engine.Redraw();
  ASSERT_TRUE(host.Settle());
  EXPECT_TRUE(host.Red(40, 50));  // the open stroke was recorded, not lost
}

TEST(AnnotationPluginTest, UndoThenRedoGivesTheIdenticalImage) {
  EngineHost host;
  host.Stroke(QPoint(20, 20), QPoint(180, 20));
  const QImage one = host.engine.Canvas();
  host.Stroke(QPoint(20, 80), QPoint(180, 80));
  const QImage two = host.engine.Canvas();
  ASSERT_NE(one, two);

  host.stack.undo();
  ASSERT_TRUE(host.Settle());
  EXPECT_EQ(host.engine.Canvas(), one);
  EXPECT_FALSE(host.Inked(100, 80));
  host.stack.redo();
  ASSERT_TRUE(host.Settle());
  EXPECT_EQ(host.engine.Canvas(), two);
}

TEST(AnnotationPluginTest, StrokesClearedFromTheStackAreGoneAtTheNextRedraw) {
  EngineHost host;
  host.Stroke(QPoint(20, 20), QPoint(180, 80));
  ASSERT_GT(host.InkedCount(), 0);
  host.stack.clear();
  host.engine.Redraw();
  ASSERT_TRUE(host.Settle());
  EXPECT_EQ(host.InkedCount(), 0);
}

TEST(AnnotationPluginTest, TwoPensDrawingAtOnceKeepTheirOwnStrokes) {
  EngineHost host;
  host.engine.PenDown(0, QPoint(20, 20));
  host.engine.PenDown(host.phonePen, QPoint(20, 80));
  for (int x = 40; x <= 180; x += 20) {
    host.engine.PenMove(0, QPoint(x, 20));
    host.engine.PenMove(host.phonePen, QPoint(x, 80));
  }
  host.engine.PenUp(0, QPoint(180, 20));
  host.engine.PenUp(host.phonePen, QPoint(180, 80));
  ASSERT_EQ(host.stack.count(), 2);
  for (int y = 30; y <= 70; ++y) {
    ASSERT_FALSE(host.Inked(100, y)) << y;  // neither stroke reaches across to the other
  }
  host.stack.undo();
  ASSERT_TRUE(host.Settle());
  EXPECT_TRUE(host.Red(100, 20));
  EXPECT_FALSE(host.Inked(100, 80));
}

TEST(AnnotationPluginTest, ASecondPressWithoutAMoveLeavesTheGapBetweenStrokesEmpty) {
  EngineHost host;
  host.Stroke(QPoint(10, 50), QPoint(60, 50));
  host.engine.PenDown(0, QPoint(150, 50));
  host.engine.PenDown(0, QPoint(180, 50));  // closes the stroke at 150 that never moved
  host.engine.PenUp(0, QPoint(180, 50));
  ASSERT_EQ(host.stack.count(), 3);
  for (int x = 70; x <= 140; ++x) {
    ASSERT_FALSE(host.Inked(x, 50)) << x;
  }
  EXPECT_TRUE(host.Red(150, 50));
  EXPECT_TRUE(host.Red(180, 50));
}

TEST(AnnotationPluginTest, AStrokeEndsWhereThePenWasLifted) {
  // Each stroke's points, the last its up; where its ink must reach, and where it must not.
  struct Case {
    const char* name;
    std::vector<QPoint> points;
    QPoint end;
    QPoint beyond;
  } cases[] = {
      {"long steps along a line", {{400, 50}, {800, 50}, {1200, 50}}, {1198, 50}, {1210, 50}},
      {"an up away from the only point", {{100, 150}, {300, 150}}, {298, 150}, {310, 150}},
      {"steps of a hundred", {{100, 250}, {200, 250}, {300, 250}, {400, 250}}, {398, 250}, {410, 250}},
      // A tick mark: a short stroke down, then a long one up to the right.
      {"a tick mark", {{600, 200}, {640, 240}, {720, 120}}, {718, 123}, {728, 108}},
  };
  for (const Case& c : cases) {
    EngineHost host(1300, 300);
    host.engine.PenDown(0, c.points.front());
    for (std::size_t i = 1; i + 1 < c.points.size(); ++i) {
      host.engine.PenMove(0, c.points[i]);
    }
    host.engine.PenUp(0, c.points.back());
    ASSERT_EQ(host.stack.count(), 1) << c.name;
    EXPECT_TRUE(host.Red(c.end.x(), c.end.y())) << c.name;
    EXPECT_FALSE(host.Inked(c.beyond.x(), c.beyond.y())) << c.name;
    const QImage written = host.engine.Canvas();
    host.engine.Redraw();
    EXPECT_EQ(host.engine.Canvas(), written) << c.name << ": drawn again, the stroke differs";
  }
}

TEST(AnnotationPluginTest, AStrokeWhoseUpWasLostEndsOnItsLastPoint) {
  EngineHost host(300, 100);
  host.engine.PenDown(0, QPoint(20, 20));
  host.engine.PenMove(0, QPoint(120, 20));
  host.engine.PenMove(0, QPoint(220, 20));
  host.engine.PenDown(0, QPoint(150, 80));  // closes the first stroke
  ASSERT_EQ(host.stack.count(), 1);
  EXPECT_TRUE(host.Red(218, 20));
  EXPECT_FALSE(host.Inked(230, 20));
}

// A wavy stroke across the canvas: many short segments that bend and overlap at their joints.
void WavyStroke(EngineHost& host, int y, int pen = 0) {
  host.engine.PenDown(pen, QPoint(10, y));
  for (int x = 12; x < 190; x += 3) {
    host.engine.PenMove(pen, QPoint(x, y + (x % 7) * 2 - 6));
  }
  host.engine.PenUp(pen, QPoint(190, y));
}

TEST(AnnotationPluginTest, AStrokeDrawnAsItIsWrittenLooksTheSameDrawnAgain) {
  EngineHost host;
  WavyStroke(host, 30);
  WavyStroke(host, 40, host.phonePen);  // on top of the first
  ASSERT_EQ(host.stack.count(), 2);
  const QImage written = host.engine.Canvas();
  host.engine.Redraw();
  ASSERT_TRUE(host.Settle());
  EXPECT_EQ(host.engine.Canvas(), written);
}

TEST(AnnotationPluginTest, UndoingAStrokeThatCrossesOthersGivesTheIdenticalImage) {
  EngineHost host;
  WavyStroke(host, 50);
  host.Stroke(QPoint(100, 5), QPoint(100, 95));
  const QImage before = host.engine.Canvas();
  host.Stroke(QPoint(20, 10), QPoint(180, 90));
  ASSERT_NE(host.engine.Canvas(), before);
  host.stack.undo();
  ASSERT_TRUE(host.Settle());
  EXPECT_EQ(host.engine.Canvas(), before);
}

// Stroke `n` of `points` points, zigzagging from the left edge of the canvas to the right, so that
// every such stroke crosses every other.
void AcrossTheCanvas(EngineHost& host, int n, int points, int pen = 0) {
  const QSize size = host.engine.Canvas().size();
  const auto at = [&](int i) {
    return QPoint(i * (size.width() - 1) / points, (n * 7 + (i % 2) * size.height() / 2 + i * 3) % size.height());
  };
  host.engine.PenDown(pen, at(0));
  for (int i = 1; i < points; ++i) {
    host.engine.PenMove(pen, at(i));
  }
  host.engine.PenUp(pen, at(points));
}

// An undo puts back what its stroke was drawn over when the engine kept that, and draws the strokes
// again where it lay when not: the image is the same either way.
TEST(AnnotationPluginTest, EachUndoGivesTheImageBeforeItsStrokeAndEachRedoTheImageAfter) {
  struct Case {
    const char* name;
    QSize canvas;
    int strokes;
    // Drawn anew after this many strokes (as after a resize): what is kept is taken again.
    int drawnAnewAfter;
  };
  const Case cases[] = {
      {"every stroke's ink kept", QSize(200, 100), 12, -1},
      // Four canvases of 64 x 48 hold what a few dozen strokes were drawn over; the older are drawn
      // again.
      {"more strokes than the engine keeps", QSize(64, 48), 300, -1},
      {"kept again on a canvas drawn anew", QSize(200, 100), 12, 7},
  };
  for (const Case& c : cases) {
    EngineHost host(c.canvas.width(), c.canvas.height());
    std::vector<QImage> images{host.engine.Canvas()};
    for (int n = 0; n < c.strokes; ++n) {
      if (n == c.drawnAnewAfter) {
        host.engine.SetCanvasRect(RECT{0, 0, c.canvas.width(), c.canvas.height()});
        ASSERT_TRUE(host.Settle());
        ASSERT_EQ(host.engine.Canvas(), images.back()) << c.name;
      }
      AcrossTheCanvas(host, n, 8, n % 2 == 0 ? 0 : host.phonePen);
      images.push_back(host.engine.Canvas());
    }
    ASSERT_EQ(host.stack.count(), c.strokes) << c.name;
    for (int n = c.strokes - 1; n >= 0; --n) {
      host.stack.undo();
      ASSERT_TRUE(host.Settle());
      ASSERT_EQ(host.engine.Canvas(), images[n]) << c.name << ", undo to " << n;
    }
    for (int n = 1; n <= c.strokes; ++n) {
      host.stack.redo();
      ASSERT_TRUE(host.Settle());
      ASSERT_EQ(host.engine.Canvas(), images[n]) << c.name << ", redo to " << n;
    }
  }
}

TEST(AnnotationPluginTest, UndoingStrokesDrawnWithTwoPensAtOnceGivesWhatDrawingTheRestGives) {
  EngineHost host;
  host.engine.PenDown(0, QPoint(10, 20));
  host.engine.PenDown(host.phonePen, QPoint(10, 80));
  for (int x = 20; x <= 190; x += 10) {
    host.engine.PenMove(0, QPoint(x, 20 + x / 3));
    host.engine.PenMove(host.phonePen, QPoint(x, 80 - x / 3));  // the two cross
  }
  host.engine.PenUp(0, QPoint(190, 80));
  AcrossTheCanvas(host, 1, 6);  // on top, drawn alone
  host.engine.PenUp(host.phonePen, QPoint(190, 20));
  ASSERT_EQ(host.stack.count(), 3);
  while (host.stack.index() > 0) {
    host.stack.undo();
    ASSERT_TRUE(host.Settle());
    const QImage undone = host.engine.Canvas();
    host.engine.Redraw();
    ASSERT_TRUE(host.Settle());
    ASSERT_EQ(undone, host.engine.Canvas()) << host.stack.index() << " strokes left";
  }
  EXPECT_EQ(host.InkedCount(), 0);
}

// The processor time this thread spends in `work`.
double CpuSecondsOf(const std::function<void()>& work) {
  timespec start{};
  timespec end{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
  work();
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
  return static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
}

// A burst of undos (single steps, then one step of 50, as the phone may send them) on a page where
// every stroke crosses every other costs what drawing those strokes cost, not what the page costs.
// Drawing the page again at each undo would take about a hundred times the page.
TEST(AnnotationPluginTest, ABurstOfUndosOnAFullPageCostsLessThanDrawingThePage) {
  EngineHost host(640, 360, 10);
  constexpr int kStrokes = 300;
  const double page = CpuSecondsOf([&] {
    for (int n = 0; n < kStrokes; ++n) {
      AcrossTheCanvas(host, n, 20);
    }
  });
  ASSERT_EQ(host.stack.count(), kStrokes);
  const double undos = CpuSecondsOf([&] {
    for (int i = 0; i < 50; ++i) {
      host.stack.undo();
    }
    host.stack.setIndex(host.stack.index() - 50);
    ASSERT_TRUE(host.Settle());
  });
  EXPECT_EQ(host.stack.index(), kStrokes - 100);
  EXPECT_LT(undos, page / 2) << "100 undos took " << undos << " s of processor time, the page of " << kStrokes
                             << " strokes " << page << " s";
}

TEST(AnnotationPluginTest, APageTakesItsMostStrokesAndAnUndoMakesRoomAgain) {
  EngineHost host(400, 400);
  for (std::size_t i = 0; i < InkLimits::kPageStrokes; ++i) {
    const QPoint dot(10 + static_cast<int>(i % 38) * 10, 10 + static_cast<int>(i / 38) * 10);
    host.engine.PenDown(host.phonePen, dot);
    host.engine.PenUp(host.phonePen, dot);
  }
  ASSERT_EQ(static_cast<std::size_t>(host.stack.count()), InkLimits::kPageStrokes);
  // Neither a press nor a move begins another stroke; an up finds none to end.
  EXPECT_FALSE(host.engine.PenDown(0, QPoint(200, 350)));
  host.engine.PenMove(0, QPoint(300, 350));
  host.engine.PenUp(0, QPoint(380, 350));
  host.engine.PenMove(host.phonePen, QPoint(300, 380));
  host.engine.PenUp(host.phonePen, QPoint(380, 380));
  EXPECT_EQ(static_cast<std::size_t>(host.stack.count()), InkLimits::kPageStrokes);
  EXPECT_FALSE(host.Inked(300, 350));
  EXPECT_FALSE(host.Inked(300, 380));

  host.stack.undo();
  ASSERT_TRUE(host.Settle());
  host.Stroke(QPoint(200, 350), QPoint(380, 350));
  EXPECT_TRUE(host.Red(300, 350));
  EXPECT_EQ(static_cast<std::size_t>(host.stack.count()), InkLimits::kPageStrokes);
}

TEST(AnnotationPluginTest, AStrokeTakesItsMostPointsAndStillEndsAtItsUp) {
  EngineHost host(400, 200);
  host.engine.PenDown(0, QPoint(20, 20));
  for (std::size_t i = 0; i < InkLimits::kStrokePoints; ++i) {
    host.engine.PenMove(0, QPoint(20 + static_cast<int>(i % 2) * 10, 20));
  }
  for (int x = 40; x < 400; x += 20) {
    host.engine.PenMove(0, QPoint(x, 100));  // dropped
  }
  host.engine.PenUp(0, QPoint(20, 180));
  ASSERT_EQ(host.stack.count(), 1);
  EXPECT_EQ(static_cast<const AddAnnotationCommand*>(host.stack.command(0))->Points(), InkLimits::kStrokePoints + 1);
  EXPECT_FALSE(host.Inked(200, 100));
  // The up's segment runs from the last point taken to the up.
  EXPECT_TRUE(host.Red(26, 100));
  EXPECT_TRUE(host.Red(20, 178));
}

TEST(AnnotationPluginTest, APageTakesItsMostPointsHoweverFewItsStrokes) {
  EngineHost host(200, 200);
  const std::size_t strokes = InkLimits::kPagePoints / InkLimits::kStrokePoints;
  for (std::size_t s = 0; s < strokes; ++s) {
    host.engine.PenDown(0, QPoint(10, 10));
    for (std::size_t i = 1; i < InkLimits::kStrokePoints; ++i) {
      host.engine.PenMove(0, QPoint(10 + static_cast<int>(i % 3), 10));
    }
    host.engine.PenUp(0, QPoint(10, 10));
  }
  ASSERT_EQ(static_cast<std::size_t>(host.stack.count()), strokes);
  EXPECT_FALSE(host.engine.PenDown(0, QPoint(100, 150)));
  host.engine.PenMove(0, QPoint(150, 150));
  EXPECT_FALSE(host.Inked(150, 150));
}

// The ink's height across column `x`.
int Thickness(const EngineHost& host, int x) {
  int count = 0;
  for (int y = 0; y < host.engine.Canvas().height(); ++y) {
    count += host.Red(x, y) ? 1 : 0;
  }
  return count;
}

TEST(AnnotationPluginTest, AZoomedAndTurnedPictureKeepsTheOnScreenWidth) {
  EngineHost plain(200, 200, 10);
  plain.Stroke(QPoint(20, 100), QPoint(180, 100));
  EngineHost turned(200, 200, 10);
  turned.engine.SetTransform(500, 400, 100, 100, 2.0f, 90);
  turned.Stroke(QPoint(20, 100), QPoint(180, 100));
  ASSERT_GT(Thickness(plain, 100), 6);
  EXPECT_NEAR(Thickness(turned, 100), Thickness(plain, 100), 1);
  EXPECT_TRUE(turned.Red(100, 100));
}

TEST(AnnotationPluginTest, AResizeKeepsTheStrokesAndUndoStillRemovesTheLast) {
  EngineHost host;
  host.Stroke(QPoint(20, 20), QPoint(180, 20));
  host.Stroke(QPoint(20, 80), QPoint(180, 80));
  host.engine.SetCanvasRect(RECT{0, 0, 300, 150});
  ASSERT_TRUE(host.Settle());
  ASSERT_EQ(host.engine.Canvas().size(), QSize(300, 150));
  EXPECT_TRUE(host.Red(100, 20));
  EXPECT_TRUE(host.Red(100, 80));
  host.stack.undo();
  ASSERT_TRUE(host.Settle());
  EXPECT_TRUE(host.Red(100, 20));
  EXPECT_FALSE(host.Inked(100, 80));
  host.Stroke(QPoint(200, 120), QPoint(280, 120));  // the new part of the canvas takes ink
  EXPECT_TRUE(host.Red(240, 120));
}

TEST(AnnotationPluginTest, ABadPenIndexChangesNothing) {
  EngineHost host;
  for (const int pen : {-1, 2, 1000}) {
    EXPECT_FALSE(host.engine.PenDown(pen, QPoint(10, 10))) << pen;
    EXPECT_FALSE(host.engine.PenMove(pen, QPoint(20, 10))) << pen;
    EXPECT_FALSE(host.engine.PenUp(pen, QPoint(20, 10))) << pen;
    EXPECT_FALSE(host.engine.SetPenColor(pen, 0)) << pen;
    EXPECT_FALSE(host.engine.SetPenColorIfPenUp(pen, 0)) << pen;
    EXPECT_FALSE(host.engine.SetPenWidth(pen, 5)) << pen;
  }
  EXPECT_EQ(host.InkedCount(), 0);
  host.Stroke(QPoint(20, 50), QPoint(180, 50));  // the next stroke works
  EXPECT_TRUE(host.Red(100, 50));
}

TEST(AnnotationPluginTest, AColourChangeWhileThePenIsDownIsRefused) {
  EngineHost host;
  host.engine.PenDown(0, QPoint(20, 50));
  EXPECT_FALSE(host.engine.SetPenColorIfPenUp(0, 0xFF0000));
  host.engine.PenMove(0, QPoint(100, 50));
  host.engine.PenUp(0, QPoint(180, 50));
  EXPECT_TRUE(host.Red(60, 50));
  EXPECT_TRUE(host.engine.SetPenColorIfPenUp(0, 0xFF0000));
}

TEST(AnnotationPluginTest, MouseDragsOnTheHostDrawOnlyWhileWritingIsEnabled) {
  for (const bool enabled : {false, true}) {
    EngineHost host;
    host.engine.SetWritingEnabled(enabled);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 50), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 50), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(180, 50), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&host.widget, &press);
    QCoreApplication::sendEvent(&host.widget, &move);
    QCoreApplication::sendEvent(&host.widget, &release);
    EXPECT_EQ(host.stack.count(), enabled ? 1 : 0);
    EXPECT_EQ(host.Red(60, 50), enabled);
  }
}

}  // namespace
