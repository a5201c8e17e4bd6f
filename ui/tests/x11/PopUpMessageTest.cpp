#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <cstdlib>

#include "tests/support/XcbApplication.h"
#include "tests/support/XvfbDisplay.h"
#include "ui/PopUpMessage.h"
#include "ui/PopUpMessageHelper.h"

namespace {

// Notices on a private X server without a window manager, so that they stand where they are put.
class PopUpMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!corvane::test::XvfbDisplay::Installed()) {
      GTEST_SKIP() << "Xvfb is not installed";
    }
    ASSERT_TRUE(xvfb_.Start("1280x800"));
    app_ = corvane::test::MakeXcbApplication(argc_, argv_);
  }

  // The place of a notice of `size` when fully up.
  static QPoint Shown(const QSize& size) { return QPoint(1280 - size.width(), 800 - size.height()); }

  // Whether the screen shows the notice's background at the middle of `place`.
  static bool ScreenShowsNotice(const QRect& place) {
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return screen.pixelColor(place.left() + 5, place.center().y()) == QColor(55, 56, 59);
  }

  corvane::test::XvfbDisplay xvfb_;
  int argc_ = 1;
  char name_[16] = "corvane_ui";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

TEST_F(PopUpMessageTest, SlidesUpStaysASecondAndGoes) {
  PopUpMessageHelper helper;
  helper.onPopMessage("Teacher's phone Connected");
  QTest::qWait(1000);
  QWidgetList windows = QApplication::topLevelWidgets();
  ASSERT_EQ(windows.size(), 1);
  QPointer<QWidget> notice = windows.first();
  EXPECT_EQ(notice->pos(), Shown(notice->size()));
  EXPECT_GE(notice->height(), 100);
  EXPECT_TRUE(ScreenShowsNotice(notice->geometry()));
  EXPECT_EQ(notice->findChild<QLabel*>("messageLabel")->text(), "Teacher's phone Connected");

  QTest::qWait(1200);
  EXPECT_TRUE(notice.isNull());
}

TEST_F(PopUpMessageTest, TwoNoticesStandOnOneSpot) {
  PopUpMessageHelper helper;
  helper.onPopMessage("Phone A Connected");
  helper.onPopMessage("Phone B Connected");
  QTest::qWait(1000);
  const QWidgetList notices = QApplication::topLevelWidgets();
  ASSERT_EQ(notices.size(), 2);
  EXPECT_EQ(notices[0]->geometry(), notices[1]->geometry());
  EXPECT_EQ(notices[0]->pos(), Shown(notices[0]->size()));
}

TEST_F(PopUpMessageTest, ExecOfANoticeOnTheStackReturnsAfterTheSlideOut) {
  QElapsedTimer clock;
  clock.start();
  {
    PopUpMessage notice("listen network fail,port is used");
    notice.exec();
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_FALSE(notice.isVisible());
    EXPECT_EQ(notice.pos(), QPoint(1280 - notice.width(), 800));
  }
  // Nothing is left to delete the notice a second time.
  QTest::qWait(100);
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_F(PopUpMessageTest, ALongMessageWidensTheNoticeAtTheRightEdge) {
  PopUpMessage shortNotice("Connected");
  PopUpMessage longNotice(QString(60, 'x') + " Disconnected");
  shortNotice.show();
  longNotice.show();
  QTest::qWait(800);
  EXPECT_GT(longNotice.width(), shortNotice.width());
  EXPECT_EQ(longNotice.pos(), Shown(longNotice.size()));
  EXPECT_EQ(longNotice.x() + longNotice.width(), 1280);
}

}  // namespace
