#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "core/notify/Singleton.h"
#include "picture/tests/HeldPhone.h"
#include "picture/viewer/PictureViewerProtocolHandler.h"
#include "picture/viewer/PictureViewerReports.h"
#include "presenter/annotation/AnnotationToolBar.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OffscreenApp.h"

namespace {

class AnnotationToolBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane::test::OffscreenApp();
    window_ = std::make_unique<QWidget>();
    bar_ = new AnnotationToolBar(window_.get(), {ReportPenColorToPhone, ReportAnnotationClearedToPhone});
  }

  QPushButton* Button(const char* name) const { return bar_->findChild<QPushButton*>(QString::fromLatin1(name)); }

  int CheckedPens() const {
    int checked = 0;
    for (const char* name : {"redButton", "yellowButton", "blueButton"}) {
      checked += Button(name)->isChecked() ? 1 : 0;
    }
    return checked;
  }

  std::unique_ptr<QWidget> window_;
  AnnotationToolBar* bar_ = nullptr;
};

TEST_F(AnnotationToolBarTest, PenAndClearClicksReachThePhone) {
  // The process-wide handler outlives the case: so does its phone.
  static HeldPhone phone;
  Singleton<PictureViewerProtocolHandler>::Instance()->UsePhone(phone);
  for (const char* name : {"redButton", "blueButton", "yellowButton", "clearButton"}) {
    Button(name)->click();
  }
  ASSERT_TRUE(phone.WaitForDelivered(4));
  const std::vector<RecordingPhone::Sent> sent = phone.Take();
  ASSERT_EQ(sent.size(), 4u);
  const int colors[] = {-65536, -16742401, -4864};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sent[i].json["act"].asInt(), 11);
    EXPECT_EQ(sent[i].json["cmd"].asInt(), 32);
    EXPECT_EQ(sent[i].json["color"].asInt(), colors[i]) << "pen " << i;
  }
  EXPECT_EQ(sent[3].json["cmd"].asInt(), 34);
  EXPECT_EQ(bar_->CheckedPenColor(), AnnotationToolBar::kYellow);
  EXPECT_EQ(CheckedPens(), 1);
}

TEST_F(AnnotationToolBarTest, HidesWhenItsTimerFiresAfterShowingAndAClickRestartsIt) {
  window_->show();
  QTimer* timer = bar_->HideTimer();
  EXPECT_FALSE(timer->isActive());
  bar_->show();
  ASSERT_TRUE(timer->isActive());
  EXPECT_TRUE(timer->isSingleShot());
  EXPECT_EQ(timer->interval(), AnnotationToolBar::kHideAfterMs);

  timer->stop();
  Button("clearButton")->click();
  EXPECT_TRUE(timer->isActive()) << "a click keeps the bar for another two seconds";

  ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
  EXPECT_FALSE(bar_->isVisible());
  EXPECT_FALSE(timer->isActive());
}

TEST_F(AnnotationToolBarTest, ColoursNotOnTheBarSelectRedWithoutReporting) {
  QSignalSpy red(bar_, &AnnotationToolBar::redPenClicked);
  QSignalSpy blue(bar_, &AnnotationToolBar::bluePenClicked);
  bar_->SetPenColor(AnnotationToolBar::kBlue);
  EXPECT_EQ(bar_->CheckedPenColor(), AnnotationToolBar::kBlue);
  EXPECT_EQ(blue.count(), 1);
  bar_->SetPenColor(0x00FFFF);
  EXPECT_EQ(bar_->CheckedPenColor(), AnnotationToolBar::kRed);
  EXPECT_TRUE(Button("redButton")->isChecked());
  EXPECT_EQ(red.count(), 1);
  EXPECT_EQ(CheckedPens(), 1);
  EXPECT_EQ(Singleton<PictureViewerProtocolHandler>::Instance()->PendingReports(), 0u);
}

TEST_F(AnnotationToolBarTest, SuppressedReportsStillSignalAndCount) {
  int penReports = 0;
  int clearReports = 0;
  auto* bar = new AnnotationToolBar(window_.get(), {[&](int) { ++penReports; }, [&] { ++clearReports; }});
  bar->SetReportSuppressed(true);
  QSignalSpy blue(bar, &AnnotationToolBar::bluePenClicked);
  QSignalSpy cleared(bar, &AnnotationToolBar::clear);
  corvane::test::LogCapture log;
  bar->findChild<QPushButton*>(QStringLiteral("blueButton"))->click();
  bar->findChild<QPushButton*>(QStringLiteral("clearButton"))->click();
  EXPECT_EQ(blue.count(), 1);
  EXPECT_EQ(cleared.count(), 1);
  EXPECT_TRUE(log.Contains("Tool_Picture_AnnotationTool_BluePen"));
  EXPECT_TRUE(log.Contains("Tool_Picture_AnnotationTool_Clear"));
  EXPECT_EQ(penReports, 0);
  EXPECT_EQ(clearReports, 0);

  bar->SetReportSuppressed(false);
  bar->findChild<QPushButton*>(QStringLiteral("redButton"))->click();
  EXPECT_EQ(penReports, 1);
}

}  // namespace
