#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "picture/decoding/PictureDecoder.h"
#include "picture/tests/PictureWindowMaker.h"
#include "picture/viewer/PicturePresenterTools.h"
#include "picture/viewer/PictureViewerController.h"
#include "picture/viewer/PictureWidget.h"
#include "picture/viewer/PictureWindow.h"
#include "tests/support/OffscreenApp.h"

namespace {

using corvane::test::OffscreenApp;
using corvane::test::PumpUntil;

class PictureViewerControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UsePictureWindowMaker();
  }
  void TearDown() override {
    controller_->DestroyPictureWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  PictureViewerController* controller_ = Singleton<PictureViewerController>::Instance();
};

TEST_F(PictureViewerControllerTest, RequestsWithoutAWindowFail) {
  EXPECT_FALSE(controller_->ShowGridCell(1));
  EXPECT_FALSE(controller_->SetPicture(1, L"照片.jpg", std::make_shared<const QImage>(4, 3, QImage::Format_RGB32)));
  EXPECT_EQ(controller_->SetHistoryPictureWindowPosition(1).request, 0u);
  EXPECT_FALSE(controller_->OpenFullPicture(1));
  EXPECT_TRUE(controller_->GetPicturesInsertToVN().empty());
  EXPECT_EQ(controller_->GetActivePictureWindow(), nullptr);
}

TEST_F(PictureViewerControllerTest, TwoRequestsFromAWorkerLeaveOneWindow) {
  std::thread worker([this] {
    controller_->InitMultiPicture("12", 0x0000FF, 5, false);
    controller_->InitMultiPicture("1234", 0x0000FF, 5, false);
  });
  // The worker waits for the GUI thread to make each window.
  ASSERT_TRUE(PumpUntil([&] { return worker.joinable() && controller_->GetActivePictureWindow() != nullptr &&
                                     controller_->GetActivePictureWindow()->PictureCount() == 4; }));
  worker.join();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  int windows = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    windows += qobject_cast<PictureWindow*>(widget) != nullptr ? 1 : 0;
  }
  EXPECT_EQ(windows, 1);
  // The worker that made the window waits for each picture to show.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QImage photo(40, 30, QImage::Format_RGB32);
  photo.fill(Qt::gray);
  const QString path = folder.filePath(QStringLiteral("照片.jpg"));
  ASSERT_TRUE(photo.save(path, "JPG"));
  bool shown = false;
  std::thread asker([&] {
    shown = controller_->SetPicture(1, path.toStdWString(), PictureDecoder::Decode(path.toStdWString())) &&
            !controller_->SetPicture(1, L"没有.jpg", PictureDecoder::Decode(L"没有.jpg"));
  });
  ASSERT_TRUE(PumpUntil([&] { return controller_->GetActivePictureWindow()->GridWidget(1)->IsMissing(); }));
  asker.join();
  EXPECT_TRUE(shown);
}

TEST_F(PictureViewerControllerTest, WhicheverWindowIsOpenHandsItsShownPictureOver) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const auto photo = [&folder](const char* name, QColor colour) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder.filePath(QString::fromUtf8(name));
    EXPECT_TRUE(image.save(path, "JPG"));
    return path.toStdWString();
  };
  const std::wstring red = photo("红色.jpg", Qt::red);
  const std::wstring blue = photo("蓝色.jpg", Qt::blue);
  struct Case {
    const char* name;
    std::function<bool()> open;
  };
  const Case cases[] = {
      {"the picture window",
       [&] {
         return controller_->InitMultiPicture("1", 0x0000FF, 5, false) &&
                controller_->SetPicture(1, blue, PictureDecoder::Decode(blue));
       }},
      {"the history window",
       [&] {
         const PictureViewerController::HistoryPage page =
             controller_->InitHistoryPictureViewer({red, blue}, 2, 0x0000FF, 5, false);
         return page.request != 0 && controller_->ShowHistoryPicture(page, PictureDecoder::Decode(page.path));
       }},
  };
  for (const Case& c : cases) {
    // The phone's commands come from a worker; this, the GUI thread, runs the windows.
    std::vector<std::wstring> handed;
    std::atomic<bool> done{false};
    std::thread worker([&] {
      if (c.open()) {
        handed = controller_->GetPicturesInsertToVN();
      }
      done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); })) << c.name;
    worker.join();
    ASSERT_EQ(handed.size(), 1u) << c.name;
    // A copy of the shown picture, the blue one.
    const QImage copy(QString::fromStdWString(handed[0]));
    ASSERT_EQ(copy.size(), QSize(40, 30)) << c.name;
    const QColor middle = copy.pixelColor(20, 15);
    EXPECT_TRUE(middle.blue() > 200 && middle.red() < 60 && middle.green() < 60)
        << c.name << " " << middle.name().toStdString();
  }
}

TEST_F(PictureViewerControllerTest, OnlyTheTwoPenKindsReachTheWindow) {
  QSignalSpy downs(controller_, &PictureViewerController::annotationDown);
  QSignalSpy enables(controller_, &PictureViewerController::annotationEnable);
  for (int kind : {0, 3, -1}) {
    controller_->AnnotationDown(kind, 10, 20);
    controller_->AnnotationEnable(kind, 0xFF, true);
  }
  EXPECT_EQ(downs.count(), 0);
  EXPECT_EQ(enables.count(), 0);
  for (int kind : {1, 2}) {
    controller_->AnnotationDown(kind, 10, 20);
    controller_->AnnotationEnable(kind, 0xFF, true);
  }
  EXPECT_EQ(downs.count(), 2);
  EXPECT_EQ(enables.count(), 2);
}

TEST_F(PictureViewerControllerTest, AShownWindowHidesTheScreenAnnotationUntilItCloses) {
  // The screen annotation as start-up hands it over, counting its calls.
  auto hidden = std::make_shared<int>(0);
  auto shown = std::make_shared<int>(0);
  PicturePresenterTools tools;
  tools.hideScreenAnnotation = [hidden] { ++*hidden; };
  tools.showScreenAnnotation = [shown] { ++*shown; };
  PicturePresenterTools::Bind(tools);
  ASSERT_TRUE(controller_->InitMultiPicture("1", 0x0000FF, 5, false));
  ASSERT_TRUE(PumpUntil([&] { return *hidden == 1; }));
  EXPECT_EQ(*shown, 0);
  // The blackboard window's minimize puts the window away without giving the annotation back.
  emit controller_->minimize();
  EXPECT_EQ(*shown, 0);
  controller_->GetActivePictureWindow()->close();
  EXPECT_EQ(*shown, 1);
  controller_->ClosePictureViewer();
  EXPECT_EQ(*shown, 2);
  PicturePresenterTools::Bind(PicturePresenterTools());
}

}  // namespace
