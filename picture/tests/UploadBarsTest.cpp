#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "picture/blackboard/UploadMessageBox.h"
#include "picture/blackboard/UplodingWindowToolBar.h"
#include "picture/viewer/PictureWindowToolButton.h"
#include "tests/support/OffscreenApp.h"

namespace {

// Runs the deferred deletions that closing posts (no event loop runs them in a test).
bool Deleted(const QPointer<UploadMessageBox>& box) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return box.isNull();
}

// The bar's and the box's timers are fired by the test: each firing is one step of their clock.
void Fire(QTimer* timer, int times = 1) {
  for (int i = 0; i < times; ++i) {
    QMetaObject::invokeMethod(timer, "timeout");
  }
}

struct CaptionCase {
  const char* name;
  int seconds;
  const char* caption;
};

void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }

class UploadingCaptionTest : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(UploadingCaptionTest, OneMoreDotEachSecondThenNoneAgain) {
  corvane::test::OffscreenApp();
  QObject receiver;
  UplodingWindowToolBar bar;
  bar.AddButton(QStringLiteral("上传中"), QString(), QString(), &receiver, SLOT(deleteLater()));
  auto* timer = bar.findChild<QTimer*>();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 1000);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(bar.LastToolButton()->text(), QStringLiteral("上传中"));
  Fire(timer, GetParam().seconds);
  EXPECT_EQ(bar.LastToolButton()->text(), QString::fromUtf8(GetParam().caption));
}

INSTANTIATE_TEST_SUITE_P(Clock, UploadingCaptionTest,
                         ::testing::Values(CaptionCase{"OneSecond", 1, "上传中."}, CaptionCase{"ThreeSeconds", 3, "上传中..."},
                                           CaptionCase{"FourSeconds", 4, "上传中"},
                                           CaptionCase{"SixSeconds", 6, "上传中.."}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BoxCase {
  const char* name;
  int state;
  const char* text;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class UploadMessageBoxTextTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(UploadMessageBoxTextTest, TextFollowsTheState) {
  corvane::test::OffscreenApp();
  auto* box = new UploadMessageBox(GetParam().state);
  auto* label = box->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text().toStdString(), GetParam().text);
  delete box;
}

INSTANTIATE_TEST_SUITE_P(
    States, UploadMessageBoxTextTest,
    ::testing::Values(
        BoxCase{"Uploaded", 4, "The board is uploaded successfully and can be viewed in the folder - My board"},
        BoxCase{"NoCloudSpace", 6,
                "The board upload failed, the cloud space is insufficient, please clean up and try again"},
        BoxCase{"Network", 5, "The board upload failed, the network is abnormal, please try again later"},
        BoxCase{"Unknown", 0, "The board upload failed, the network is abnormal, please try again later"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UploadMessageBoxTest, CentredHiddenByFocusLossAndGoneWhenItsTimerFires) {
  corvane::test::OffscreenApp();
  QPointer<UploadMessageBox> box(new UploadMessageBox(6));
  box->show();
  auto* timer = box->findChild<QTimer*>();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 3000);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(box->x(), (screen.width() - box->width()) / 2);
  EXPECT_EQ(box->y(), (screen.height() - box->height()) / 2);

  // A click elsewhere takes the focus: the box hides but stays.
  QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason);
  QCoreApplication::sendEvent(box, &focusOut);
  ASSERT_FALSE(Deleted(box));
  EXPECT_FALSE(box->isVisible());

  Fire(timer);
  EXPECT_FALSE(timer->isActive());
  EXPECT_TRUE(Deleted(box));
}

TEST(UploadMessageBoxTest, CloseButtonDeletesTheBox) {
  corvane::test::OffscreenApp();
  QPointer<UploadMessageBox> box(new UploadMessageBox(4));
  box->show();
  auto* button = box->findChild<QPushButton*>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->size(), QSize(24, 24));
  button->click();
  EXPECT_TRUE(Deleted(box));
}

}  // namespace
