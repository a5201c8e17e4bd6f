#include "presenter/overlays/LaserPenTailWindow.h"

#include <gtest/gtest.h>

#include <QMetaObject>

#include "presenter/overlays/LaserPenTailWindowController.h"
#include "tests/support/OffscreenApp.h"

namespace {

class LaserPenTailWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { corvane::test::OffscreenApp(); }

  // One 33 ms tick of the trail's timer.
  static void Tick(LaserPenTailWindow& window, int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      QMetaObject::invokeMethod(&window, "updateTails", Qt::DirectConnection);
    }
  }

  static void Add(LaserPenTailWindow& window, std::initializer_list<QPoint> points) {
    for (const QPoint& p : points) {
      window.AddPoint(p.x(), p.y());
    }
  }
};

TEST_F(LaserPenTailWindowTest, TheFourthPointMakesTheFirstSegmentFromTheSecondToTheThirdPoint) {
  LaserPenTailWindow window;
  Add(window, {{100, 100}, {120, 110}, {140, 130}});
  EXPECT_TRUE(window.Tails().isEmpty());

  window.AddPoint(160, 160);
  ASSERT_EQ(window.Tails().size(), 1);
  const LaserPenTailPath& tail = *window.Tails().first();
  EXPECT_EQ(tail.Path().pointAtPercent(0).toPoint(), QPoint(120, 110));
  EXPECT_EQ(tail.Path().pointAtPercent(1).toPoint(), QPoint(140, 130));
  EXPECT_EQ(tail.Points(), (QList<QPoint>{{100, 100}, {120, 110}, {140, 130}}));
  EXPECT_EQ(tail.RemainingSteps(), 10);
  EXPECT_FLOAT_EQ(tail.Width(), 16.0f);
  EXPECT_FLOAT_EQ(tail.Alpha(), 255.0f);
}

TEST_F(LaserPenTailWindowTest, AFifthPointBeforeATickReplacesTheNewestSegmentAndDropsPointTwo) {
  LaserPenTailWindow window;
  Add(window, {{100, 100}, {120, 110}, {140, 130}, {160, 160}, {180, 200}});
  ASSERT_EQ(window.Tails().size(), 1);
  EXPECT_EQ(window.Points(), (QList<QPoint>{{100, 100}, {120, 110}, {160, 160}, {180, 200}}));
  EXPECT_EQ(window.Tails().first()->Path().pointAtPercent(1).toPoint(), QPoint(160, 160));
}

TEST_F(LaserPenTailWindowTest, AFifthPointAfterATickAddsASegmentAndDropsTheOldestPoint) {
  LaserPenTailWindow window;
  Add(window, {{100, 100}, {120, 110}, {140, 130}, {160, 160}});
  Tick(window);
  window.AddPoint(180, 200);
  ASSERT_EQ(window.Tails().size(), 2);
  EXPECT_EQ(window.Points(), (QList<QPoint>{{120, 110}, {140, 130}, {160, 160}, {180, 200}}));
  EXPECT_EQ(window.Tails().last()->Path().pointAtPercent(0).toPoint(), QPoint(140, 130));
  EXPECT_EQ(window.Tails().first()->RemainingSteps(), 9);
}

TEST_F(LaserPenTailWindowTest, TheSegmentBeforeTheNewestIsReshapedByTheNewestsThirdPoint) {
  LaserPenTailWindow window;
  Add(window, {{0, 0}, {50, 0}, {100, 0}, {150, 0}});
  Tick(window);
  Add(window, {{200, 0}, {250, 100}});  // the second replaces the fresh segment and drops (150, 0)
  Tick(window);
  const QPainterPath before = window.Tails().first()->Path();
  window.AddPoint(300, 300);
  ASSERT_EQ(window.Tails().size(), 3);
  // Still from its own second to its own third point, but bent towards the point that now follows.
  const QPainterPath& after = window.Tails().first()->Path();
  EXPECT_EQ(after.pointAtPercent(0), before.pointAtPercent(0));
  EXPECT_EQ(after.pointAtPercent(1), before.pointAtPercent(1));
  EXPECT_NE(after.pointAtPercent(0.5), before.pointAtPercent(0.5));
}

TEST_F(LaserPenTailWindowTest, SegmentsNarrowFadeAndGoAfterTenTicks) {
  LaserPenTailWindow window;
  Add(window, {{100, 100}, {120, 110}, {140, 130}, {160, 160}});
  Tick(window);
  EXPECT_NEAR(window.Tails().first()->Width(), 15.1f, 1e-4);
  EXPECT_NEAR(window.Tails().first()->Alpha(), 229.5f, 1e-3);
  Tick(window, 8);
  ASSERT_EQ(window.Tails().size(), 1);
  EXPECT_NEAR(window.Tails().first()->Alpha(), 25.5f, 1e-3);
  Tick(window);
  EXPECT_TRUE(window.Tails().isEmpty());
  EXPECT_EQ(window.Points().size(), 4);  // the head is still drawn from them
}

TEST_F(LaserPenTailWindowTest, PointsWithANegativeCoordinateAreIgnored) {
  LaserPenTailWindow window;
  const QPoint rejected[] = {{-1, 5}, {5, -1}, {-2147483647 - 1, 0}};
  for (const QPoint& p : rejected) {
    window.AddPoint(p.x(), p.y());
  }
  EXPECT_TRUE(window.Points().isEmpty());
  window.AddPoint(0, 0);
  EXPECT_EQ(window.Points().size(), 1);
}

TEST_F(LaserPenTailWindowTest, ControllerSlotsWithoutAWindowDoNothingAndHideThenShowStartsAfresh) {
  LaserPenTailWindowController controller;
  controller.closeWindow();
  controller.hideWindow();
  controller.showWindow(10, 10);
  controller.setPenPos(10, 10);
  EXPECT_EQ(controller.Window(), nullptr);

  controller.createWindow();
  ASSERT_NE(controller.Window(), nullptr);
  for (int i = 0; i < 4; ++i) {
    controller.setPenPos(10 + i * 10, 10);
  }
  EXPECT_EQ(controller.Window()->Tails().size(), 1);
  controller.hideWindow();
  EXPECT_FALSE(controller.Window()->isVisible());
  controller.showWindow(300, 300);
  EXPECT_TRUE(controller.Window()->isVisible());
  EXPECT_EQ(controller.Window()->Points(), (QList<QPoint>{{300, 300}}));
  EXPECT_TRUE(controller.Window()->Tails().isEmpty());
  controller.closeWindow();
  EXPECT_EQ(controller.Window(), nullptr);
}

}  // namespace
