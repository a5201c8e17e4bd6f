#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <string>

#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "picture/decoding/PictureDecoder.h"
#include "picture/tests/PictureWindowMaker.h"
#include "picture/viewer/PictureViewerController.h"
#include "picture/viewer/PictureWidget.h"
#include "picture/viewer/PictureWindow.h"
#include "tests/support/OffscreenApp.h"

namespace {

constexpr unsigned kRedPen = 0x0000FF;  // 0x00BBGGRR

class PictureWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UsePictureWindowMaker();
    ASSERT_TRUE(folder_.isValid());
  }
  void TearDown() override { controller_->DestroyPictureWindows(); }

  // A grey photo in the case's folder.
  std::wstring GreyPhoto(const QString& name) {
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(128, 128, 128));
    const QString path = folder_.filePath(name);
    EXPECT_TRUE(photo.save(path, "JPG"));
    return path.toStdWString();
  }
  // Pixels of the red pen in the window as it paints once its canvases are whole (a canvas drawn
  // anew is drawn in slices from the event loop).
  int RedPixels() {
    PictureWindow* window = controller_->GetActivePictureWindow();
    EXPECT_TRUE(corvane::test::PumpUntil([window] {
      const QList<PictureWidget*> widgets = window->findChildren<PictureWidget*>();
      return std::none_of(widgets.begin(), widgets.end(),
                          [](PictureWidget* widget) { return widget->AnnotationEngine().Redrawing(); });
    }));
    const QImage shown = window->grab().toImage();
    int red = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        const QRgb pixel = shown.pixel(x, y);
        red += qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60 ? 1 : 0;
      }
    }
    return red;
  }
  // A stroke across the photo at height `y`, `length` long (0-65535 scale).
  void Stroke(int y, int length) {
    controller_->AnnotationDown(2, 8000, y);
    controller_->AnnotationMove(2, 8000 + length / 2, y);
    controller_->AnnotationMove(2, 8000 + length, y);
    controller_->AnnotationUp(2, 8000 + length, y);
  }

  // The phone's picture, decoded, in cell `position`.
  bool Show(unsigned position, const std::wstring& path) {
    return controller_->SetPicture(position, path, PictureDecoder::Decode(path));
  }

  QTemporaryDir folder_;
  PictureViewerController* controller_ = Singleton<PictureViewerController>::Instance();
};

TEST_F(PictureWindowTest, UndoAndRedoStepThroughThePhotosStrokes) {
  ASSERT_TRUE(controller_->InitMultiPicture("1", kRedPen, 8, false));
  ASSERT_TRUE(Show(1, GreyPhoto(QStringLiteral("黑板.jpg"))));
  controller_->AnnotationEnable(1, kRedPen, true);
  ASSERT_TRUE(controller_->GetActivePictureWindow()->IsPenMode());
  ASSERT_EQ(RedPixels(), 0);
  Stroke(15000, 10000);
  const int one = RedPixels();
  Stroke(30000, 20000);
  Stroke(45000, 40000);
  const int three = RedPixels();
  ASSERT_GT(one, 0);
  ASSERT_GT(three, one);
  controller_->AnnotationUndoRedo(-1);
  controller_->AnnotationUndoRedo(-1);
  EXPECT_EQ(RedPixels(), one);
  controller_->AnnotationUndoRedo(2);
  EXPECT_EQ(RedPixels(), three);
  controller_->AnnotationUndoRedo(-4);
  EXPECT_EQ(RedPixels(), three) << "a step below the first stroke changes nothing";
  controller_->AnnotationClear();
  EXPECT_EQ(RedPixels(), 0);
}

TEST_F(PictureWindowTest, TheTemplateLengthGivesTheGrid) {
  struct Case {
    const char* layout;
    int cells;
  };
  for (const Case& c : {Case{"", 0}, Case{"1", 1}, Case{"12", 2}, Case{"abc", 3}, Case{"1234", 4}, Case{"12345", 4}}) {
    ASSERT_TRUE(controller_->InitMultiPicture(c.layout, kRedPen, 8, false));
    PictureWindow* window = controller_->GetActivePictureWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->PictureCount(), c.cells) << c.layout;
    EXPECT_EQ(window->GridWidget(0), nullptr);
    EXPECT_EQ(window->GridWidget(c.cells + 1), nullptr);
    const unsigned past = static_cast<unsigned>(c.cells + 1);
    EXPECT_FALSE(controller_->ShowGridCell(past)) << "a cell past the grid shows nothing";
    EXPECT_FALSE(Show(past, GreyPhoto(QStringLiteral("格.jpg")))) << "a cell past the grid shows nothing";
    EXPECT_EQ(window->CurrentPage(), 0);
  }
}

TEST_F(PictureWindowTest, OpensPagesAndTurnsAPhoto) {
  ASSERT_TRUE(controller_->InitMultiPicture("12", kRedPen, 8, false));
  PictureWindow* window = controller_->GetActivePictureWindow();
  ASSERT_TRUE(Show(1, GreyPhoto(QStringLiteral("一.jpg"))));
  ASSERT_TRUE(Show(2, GreyPhoto(QStringLiteral("二.jpg"))));
  EXPECT_EQ(window->ShownPicture(), nullptr);
  ASSERT_TRUE(controller_->OpenFullPicture(1));
  EXPECT_EQ(window->CurrentPage(), 1);
  ASSERT_NE(window->ShownPicture(), nullptr);
  EXPECT_EQ(window->ShownPicture()->Position(), 1u);
  controller_->RotatePicture(1, 90);
  EXPECT_EQ(window->ShownPicture()->Angle(), 90);
  EXPECT_EQ(window->GridWidget(1)->Angle(), 90);
  controller_->Page(2);
  EXPECT_EQ(window->ShownPicture()->Position(), 2u);
  controller_->Page(3);
  EXPECT_EQ(window->ShownPicture()->Position(), 2u) << "no third picture";
  controller_->CloseFullPictureViewer();
  EXPECT_EQ(window->CurrentPage(), 0);
}

}  // namespace
