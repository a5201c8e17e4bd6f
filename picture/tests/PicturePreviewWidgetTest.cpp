#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "picture/viewer/PicturePreviewModel.h"
#include "picture/viewer/PicturePreviewWidget.h"
#include "picture/viewer/PictureWindowLabelButton.h"
#include "picture/viewer/PictureWindowToolButton.h"
#include "tests/support/OffscreenApp.h"

namespace {

// A strip of three rows (no files behind them) in its picture window.
class PicturePreviewWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane::test::OffscreenApp();
    window_ = std::make_unique<QWidget>();
    window_->resize(400, 600);
    strip_ = new PicturePreviewWidget(window_.get());
    model_ = new PicturePreviewModel(window_.get());
    model_->SetCount(3);
    for (int row = 0; row < 3; ++row) {
      model_->SetItem(row, L"/nonexistent/照片" + std::to_wstring(row) + L".jpg", 0);
    }
    strip_->SetModel(model_);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  PictureWindowToolButton* PagingButton(int index) const {
    return strip_->findChildren<PictureWindowToolButton*>().at(index);
  }

  std::unique_ptr<QWidget> window_;
  PicturePreviewWidget* strip_ = nullptr;
  PicturePreviewModel* model_ = nullptr;
};

TEST_F(PicturePreviewWidgetTest, PreviousOnTheFirstRowAndNextOnTheLastDoNothing) {
  strip_->show();
  strip_->SetCurrentRow(0);
  QSignalSpy changed(strip_, &PicturePreviewWidget::PageChanged);
  PagingButton(0)->click();
  EXPECT_EQ(strip_->CurrentRow(), 0);
  EXPECT_EQ(changed.count(), 0);
  PagingButton(1)->click();
  PagingButton(1)->click();
  EXPECT_EQ(strip_->CurrentRow(), 2);
  PagingButton(1)->click();
  EXPECT_EQ(strip_->CurrentRow(), 2);
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed.at(1).at(0).toInt(), 2);
}

TEST_F(PicturePreviewWidgetTest, ARowSetWhileHiddenIsNotReported) {
  strip_->hide();
  QSignalSpy changed(strip_, &PicturePreviewWidget::PageChanged);
  strip_->SetCurrentRow(1);
  EXPECT_EQ(changed.count(), 0);
  strip_->show();
  strip_->SetCurrentRow(2);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
}

TEST_F(PicturePreviewWidgetTest, ThePageLabelHidesTheStrip) {
  strip_->show();
  strip_->SetPageText(QStringLiteral("2/3"));
  auto* label = strip_->findChild<PictureWindowLabelButton*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->LabelText(), QStringLiteral("2/3"));
  label->click();
  EXPECT_FALSE(strip_->isVisible());
}

}  // namespace
