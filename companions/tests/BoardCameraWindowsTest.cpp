#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGraphicsView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "companions/boardcamera/BoardEyeParamLoader.h"
#include "companions/boardcamera/CameraUtils.h"
#include "companions/calibration/CalibrateWindow.h"
#include "companions/calibration/ChooseBoardColorWidget.h"
#include "companions/calibration/LocateWidget.h"
#include "companions/calibration/Node.h"
#include "companions/tests/BoardCameraSim.h"
#include "companions/tests/BoardCameraWindows.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "core/settings/SettingsPaths.h"
#include "core/utils/CommonUtils.h"
#include "platform/paths/KnownFolders.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OffscreenApp.h"

namespace {

using namespace board_camera_windows;
using corvane::test::LogCapture;

class BoardCameraWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_board_camera::UseScenario({sim_board_camera::BoardCamera("黑板相机")});
    ASSERT_TRUE(Singleton<CameraUtils>::Instance()->WriteCustomData(board_camera_sim::kIdentityCalibration));
  }

  TestApplication application_;
};

TEST_F(BoardCameraWindowsTest, TheColourWidgetOpensOnTheStoredColour) {
  struct Case {
    const char* stored;
    bool black;
  };
  for (const Case& c : {Case{"Blue", false}, Case{"Green", false}, Case{"Black", true}}) {
    SCOPED_TRACE(c.stored);
    StoreBoardColor(c.stored);
    QPointer<ChooseBoardColorWidget> widget = new ChooseBoardColorWidget;
    EXPECT_EQ(c.black, Find<QCheckBox>(widget, "BlackColorCheckBox")->isChecked());
    EXPECT_EQ(!c.black, Find<QCheckBox>(widget, "GreenColorCheckBox")->isChecked());
    EXPECT_EQ("ChooseBoardColor", widget->windowTitle().toStdString());
    EXPECT_TRUE(widget->testAttribute(Qt::WA_DeleteOnClose));
    if (c.black) {
      widget->show();
      SaveShot(*widget, "choose-board-color-black");
    }
    delete widget;
  }
}

TEST_F(BoardCameraWindowsTest, UncheckingTheCheckedBoxChecksTheOther) {
  StoreBoardColor("Green");
  ChooseBoardColorWidget widget;
  widget.show();
  auto* green = Find<QCheckBox>(&widget, "GreenColorCheckBox");
  auto* black = Find<QCheckBox>(&widget, "BlackColorCheckBox");
  QTest::mouseClick(green, Qt::LeftButton);
  EXPECT_FALSE(green->isChecked());
  EXPECT_TRUE(black->isChecked());
  QTest::mouseClick(black, Qt::LeftButton);
  EXPECT_TRUE(green->isChecked());
  EXPECT_FALSE(black->isChecked());
  QTest::mouseClick(black, Qt::LeftButton);
  EXPECT_TRUE(black->isChecked());
  EXPECT_FALSE(green->isChecked());
}

TEST_F(BoardCameraWindowsTest, ConfirmStoresANewColourAndAlwaysSetsTheHue) {
  struct Case {
    const char* name;
    const char* stored;
    bool clickBlack;  // flips the choice
    bool configWritten;
    int hue;
  };
  const Case cases[] = {{"black chosen over blue", "Blue", true, true, 1},
                        {"the stored black confirmed", "Black", false, false, 1},
                        {"green chosen over black", "Black", true, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreBoardColor(c.stored);
    const std::string configBefore = ReadText(ConfigFile());
    board_camera_sim::ClearLog();
    QPointer<ChooseBoardColorWidget> widget = new ChooseBoardColorWidget;
    widget->show();
    if (c.clickBlack) QTest::mouseClick(Find<QCheckBox>(widget, "BlackColorCheckBox"), Qt::LeftButton);
    ModalAnswer answer;
    answer.Arm(QMessageBox::Ok);
    LogCapture log;
    QTest::mouseClick(Find<QPushButton>(widget, "ConfirmButton"), Qt::LeftButton);
    EXPECT_TRUE(answer.Text().contains("Setting successfully")) << answer.Text().toStdString();
    EXPECT_TRUE(PumpUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return widget.isNull();
    })) << "the widget stays after OK";
    const std::string configAfter = ReadText(ConfigFile());
    if (c.configWritten) {
      const std::string expected = std::string("BoardColor=") + (c.hue == 1 ? "Black" : "Green");
      EXPECT_NE(std::string::npos, configAfter.find(expected)) << configAfter;
      EXPECT_TRUE(log.Contains("Save board color"));
    } else {
      EXPECT_EQ(configBefore, configAfter);
    }
    EXPECT_TRUE(log.Contains("board color is: " + std::to_string(c.hue)));
    EXPECT_EQ(1, board_camera_sim::PropertyCalls("property_set", 2));
    EXPECT_EQ(c.hue, board_camera_sim::PropertyValue(2));
  }
}

// A locate view sized like the calibration window's, holding a photo of the corrected size.
class LocateWidgetTest : public BoardCameraWindowsTest {
 protected:
  void SetUp() override {
    BoardCameraWindowsTest::SetUp();
    view_.resize(800, 600);
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    view_.SetImageSize(QSize(1600, 920));
    // Fitted to the view, as a resize leaves it.
    view_.resize(801, 600);
    QCoreApplication::processEvents();
  }

  void Wheel(int delta, int times) {
    for (int i = 0; i < times; ++i) {
      const QPoint centre = view_.viewport()->rect().center();
      QWheelEvent event(centre, view_.viewport()->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(view_.viewport(), &event);
    }
  }

  LocateWidget view_;
};

TEST_F(LocateWidgetTest, TheWheelZoomsWithinItsLimits) {
  const double minimum = view_.MinimumZoom();
  EXPECT_NEAR(static_cast<double>(QSize(1600, 920).scaled(view_.viewport()->size(), Qt::KeepAspectRatio).width()) /
                  1600,
              minimum, 1e-9);
  Wheel(120, 40);
  EXPECT_DOUBLE_EQ(10.0, view_.Zoom());
  EXPECT_DOUBLE_EQ(10.0, view_.transform().m11());
  Wheel(-120, 40);
  EXPECT_DOUBLE_EQ(minimum, view_.Zoom());
  Wheel(120, 2);
  const double zoomed = view_.Zoom();
  Wheel(60, 1);
  EXPECT_NEAR(zoomed - 0.3, view_.Zoom(), 1e-9) << "a half notch zooms out";
}

TEST_F(LocateWidgetTest, TouchZoomsWithTwoFingersOnly) {
  QTouchDevice* device = QTest::createTouchDevice();
  QWidget* viewport = view_.viewport();
  auto touch = [&] { return QTest::touchEvent(viewport, device); };
  const double atStart = view_.Zoom();
  const QTransform untouched = view_.transform();
  touch().press(0, QPoint(100, 100), viewport).press(1, QPoint(200, 100), viewport).press(2, QPoint(300, 300), viewport);
  touch().move(0, QPoint(50, 100), viewport).move(1, QPoint(350, 100), viewport).move(2, QPoint(300, 350), viewport);
  EXPECT_EQ(untouched, view_.transform()) << "three fingers zoomed";
  touch()
      .release(0, QPoint(50, 100), viewport)
      .release(1, QPoint(350, 100), viewport)
      .release(2, QPoint(300, 350), viewport);
  EXPECT_DOUBLE_EQ(atStart, view_.Zoom());

  touch().press(0, QPoint(100, 100), viewport).press(1, QPoint(200, 100), viewport);
  touch().move(0, QPoint(50, 100), viewport).move(1, QPoint(250, 100), viewport);
  touch().release(0, QPoint(50, 100), viewport).release(1, QPoint(250, 100), viewport);
  EXPECT_NEAR(atStart * 2, view_.Zoom(), 1e-6) << "two fingers spread to twice their distance";
  EXPECT_NEAR(atStart * 2, view_.transform().m11(), 1e-6);
}

TEST_F(LocateWidgetTest, DraggingAGripReportsOnceATickWhileItMoves) {
  std::vector<std::chrono::steady_clock::time_point> reports;
  QObject::connect(&view_, &LocateWidget::gripPointMoved,
                   [&] { reports.push_back(std::chrono::steady_clock::now()); });
  Node* grip = nullptr;
  for (QGraphicsItem* item : view_.scene()->items()) {
    if (item->type() == Node::Type && item->pos() == QPointF(-500, -50)) grip = static_cast<Node*>(item);
  }
  ASSERT_NE(nullptr, grip);
  for (int step = 1; step <= 60; ++step) {
    grip->setPos(-500 + step, -50 + step);
    QTest::qWait(5);
  }
  ASSERT_TRUE(PumpUntil([&] { return !reports.empty(); }));
  const std::size_t afterDrag = reports.size();
  QTest::qWait(150);
  EXPECT_LE(reports.size(), afterDrag + 1) << "reports go on after the grip stopped";
  ASSERT_GE(reports.size(), 2u);
  // The reports come on the 40 ms ticks of one timer: a late tick may come close to the next one,
  // but never more reports than ticks.
  const auto span = reports.back() - reports.front();
  EXPECT_LE(static_cast<long>(reports.size()) - 1, span / std::chrono::milliseconds(40) + 1)
      << "reports in " << std::chrono::duration_cast<std::chrono::milliseconds>(span).count() << " ms";
  EXPECT_EQ(QPoint(-440, 10), view_.GetGripPoints()[0]);
  SaveShot(view_, "locate-widget");
}

}  // namespace
