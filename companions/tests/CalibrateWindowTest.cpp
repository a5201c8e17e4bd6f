#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "companions/boardcamera/BoardEyeParamLoader.h"
#include "companions/boardcamera/CalibrateParamV2.h"
#include "companions/boardcamera/CameraUtils.h"
#include "companions/calibration/CalibrateWindow.h"
#include "companions/calibration/ChooseBoardColorWidget.h"
#include "companions/calibration/LocateWidget.h"
#include "companions/calibration/Node.h"
#include "companions/tests/BoardCameraSim.h"
#include "companions/tests/BoardCameraWindows.h"
#include "core/utils/CommonUtils.h"
#include "platform/paths/KnownFolders.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace board_camera_windows;
using corvane::test::LogCapture;

constexpr int kSharpness = 4;

std::vector<ChooseBoardColorWidget*> ColourWidgets() {
  std::vector<ChooseBoardColorWidget*> found;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* colour = qobject_cast<ChooseBoardColorWidget*>(widget)) found.push_back(colour);
  }
  return found;
}

fs::path CalibratePhoto(int number) {
  return fs::path(platform::KnownFolders::UserTemp()) / "Corvane" / "Calibrate" / (std::to_string(number) + ".jpg");
}

// The inner page of the calibration page: calibrating (0), succeeded (1), failed (2).
int CalibrateResultPage(CalibrateWindow& window) {
  for (QStackedWidget* stack : window.findChildren<QStackedWidget*>()) {
    if (qobject_cast<QStackedWidget*>(stack->parentWidget()) != nullptr) return stack->currentIndex();
  }
  return -1;
}

class CalibrateWindowTest : public ::testing::Test {
 protected:
  // A camera that holds a calibration already, as locating needs.
  static void UseBoardCamera(Json::Value camera = sim_board_camera::BoardCamera("黑板相机")) {
    sim_board_camera::UseScenario({camera});
    Singleton<CameraUtils>::Instance()->WriteCustomData(board_camera_sim::kIdentityCalibration);
  }

  TestApplication application_;
};

TEST_F(CalibrateWindowTest, CalibratingStoresTheResultAndRestoresTheSharpness) {
  UseBoardCamera();
  QElapsedTimer made;
  made.start();
  CalibrateWindow window(0);
  window.resize(1189, 605);
  window.show();
  EXPECT_EQ("Boardora Calibrate", window.windowTitle().toStdString());
  QPushButton* inch86 = ButtonWithText(&window, "86 inch");
  ASSERT_NE(nullptr, inch86);
  EXPECT_FALSE(inch86->isEnabled()) << "the size buttons take no press in their first 400 ms";
  ASSERT_TRUE(PumpUntil([&] { return inch86->isEnabled(); }));
  EXPECT_GE(made.elapsed(), 380) << "a coarse timer may fire 5 % early, no more";
  SaveShot(window, "calibrate-size-page");

  board_camera_sim::ClearLog();
  QTest::mouseClick(inch86, Qt::LeftButton);
  EXPECT_EQ(1, window.CurrentPage());
  EXPECT_EQ(1, CalibrateResultPage(window)) << "not the success page";
  SaveShot(window, "calibrate-succeeded-page");
  std::string stored;
  ASSERT_TRUE(Singleton<CameraUtils>::Instance()->ReadCustomData(&stored));
  EXPECT_FALSE(CalibrateParamV2::FromJsonText(stored.c_str()).IsEmpty()) << stored.substr(0, 80);
  EXPECT_TRUE(fs::exists(CalibratePhoto(0)));
  EXPECT_EQ(0, board_camera_sim::PropertyValue(kSharpness)) << "no sharpness 0 while calibrating";

  QTest::mouseClick(ButtonWithText(&window, "OK"), Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(10, board_camera_sim::PropertyValue(kSharpness)) << "the sharpness of before is not back";
  EXPECT_TRUE(ColourWidgets().empty()) << "the colour is offered after locating only";
}

TEST_F(CalibrateWindowTest, ACameraWithoutFramesShowsTheFailurePage) {
  Json::Value camera = sim_board_camera::BoardCamera("黑板相机");
  camera["formats"] = Json::Value(Json::arrayValue);
  UseBoardCamera(camera);
  CalibrateWindow window(0);
  window.show();
  QPushButton* inch80 = ButtonWithText(&window, "80 inch");
  ASSERT_TRUE(PumpUntil([&] { return inch80->isEnabled(); }));
  LogCapture log;
  QTest::mouseClick(inch80, Qt::LeftButton);
  EXPECT_EQ(1, window.CurrentPage());
  EXPECT_EQ(2, CalibrateResultPage(window));
  EXPECT_TRUE(log.Contains("Failed to calibrate cause by failure of taking photo."));
  SaveShot(window, "calibrate-failed-page");
  QTest::mouseClick(ButtonWithText(&window, "Try again"), Qt::LeftButton);
  EXPECT_EQ(2, CalibrateResultPage(window));
  EXPECT_EQ(0, board_camera_sim::PropertyValue(kSharpness));
  QTest::mouseClick(ButtonWithText(&window, "Cancel"), Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
  // The camera's own sharpness, not the calibration's that the retry found set.
  EXPECT_EQ(50, board_camera_sim::PropertyValue(kSharpness));
}

struct LocateCase {
  const char* name;
  bool moveAGrip;
  bool asked;
};

TEST_F(CalibrateWindowTest, ClosingTheLocatePageAsksToSaveOnlyAfterAMove) {
  UseBoardCamera();
  for (const LocateCase& c : {LocateCase{"moved", true, true}, LocateCase{"untouched", false, false}}) {
    SCOPED_TRACE(c.name);
    const fs::path locateFile = CommonUtils::WideToUtf8(BoardEyeParamLoader::GetLocateFilePath());
    fs::remove(locateFile);
    auto* window = new CalibrateWindow(1);
    window->resize(1189, 605);
    window->show();
    ASSERT_EQ(2, window->CurrentPage());
    auto* locate = window->findChild<LocateWidget*>();
    ASSERT_NE(nullptr, locate);
    QGraphicsView* preview = nullptr;
    for (QGraphicsView* view : window->findChildren<QGraphicsView*>()) {
      if (view != locate) preview = view;
    }
    ASSERT_NE(nullptr, preview);
    QTest::qWait(50);
    const QImage before = preview->grab().toImage();
    if (c.moveAGrip) {
      for (QGraphicsItem* item : locate->scene()->items()) {
        if (item->type() == Node::Type && item->pos() == QPointF(-500, -50)) item->setPos(-200, 100);
      }
      ASSERT_TRUE(PumpUntil([&] { return preview->grab().toImage() != before; })) << "the live preview stays";
      SaveShot(*window, "calibrate-locate-page");
    }
    ModalAnswer answer;
    answer.Arm(QMessageBox::Ok);
    window->close();
    answer.Disarm();
    EXPECT_EQ(c.asked, answer.Seen());
    if (c.asked) {
      EXPECT_TRUE(answer.Text().contains("Save the result of operations?")) << answer.Text().toStdString();
      EXPECT_TRUE(fs::exists(locateFile)) << "the located board is not saved";
    } else {
      EXPECT_FALSE(fs::exists(locateFile));
    }
    const auto colours = ColourWidgets();
    ASSERT_EQ(1u, colours.size()) << "closing the locate page offers the board colour";
    delete colours[0];
    delete window;
  }
}

}  // namespace
