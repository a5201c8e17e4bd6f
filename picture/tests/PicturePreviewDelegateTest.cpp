#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>

#include "picture/viewer/PicturePreviewDelegate.h"
#include "picture/viewer/PicturePreviewModel.h"
#include "tests/support/OffscreenApp.h"

namespace {

class PicturePreviewDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane::test::OffscreenApp();
    ASSERT_TRUE(folder_.isValid());
  }

  // Row 0 of a one-row model holding `path`, painted into an item-sized image once its thumbnail
  // is made. The thumbnail is made off the GUI thread: at first the row has none.
  QImage PaintRow(const QString& path, bool selected) {
    PicturePreviewModel model;
    model.SetCount(1);
    model.SetItem(0, path.toStdWString(), 0);
    QSignalSpy made(&model, &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(model.index(0, 0).data().isValid()) << "the thumbnail was made on the GUI thread";
    EXPECT_TRUE(corvane::test::PumpUntil([&] { return made.count() == 1; }));
    QImage item(PicturePreviewDelegate::kItemWidth, PicturePreviewDelegate::kItemHeight, QImage::Format_RGB32);
    item.fill(Qt::black);
    QStyleOptionViewItem option;
    option.rect = item.rect();
    option.state = selected ? QStyle::State_Selected : QStyle::State_None;
    QPainter painter(&item);
    PicturePreviewDelegate().paint(&painter, option, model.index(0, 0));
    return item;
  }

  static bool NumberDrawn(const QImage& item) {
    for (int y = 0; y < 30; ++y) {
      for (int x = 5; x < 40; ++x) {
        if (qGray(item.pixel(x, y)) < 200) {
          return true;
        }
      }
    }
    return false;
  }

  QTemporaryDir folder_;
};

TEST_F(PicturePreviewDelegateTest, ALargePhotoIsDrawnCentredInTheBoxBesideItsNumber) {
  QImage photo(4000, 3000, QImage::Format_RGB32);
  photo.fill(QColor(220, 30, 30));
  const QString path = folder_.path() + QStringLiteral("/课堂照片.png");
  ASSERT_TRUE(photo.save(path));
  const QImage item = PaintRow(path, true);
  const int boxLeft = PicturePreviewDelegate::kItemWidth - PicturePreviewDelegate::kBoxWidth;
  // 132 x 98 of the 174 x 98 box: 21 pixels off each side.
  EXPECT_EQ(item.pixel(boxLeft + 20, 50), qRgb(255, 255, 255));
  EXPECT_EQ(item.pixel(boxLeft + 21, 50), qRgb(220, 30, 30));
  EXPECT_EQ(item.pixel(boxLeft + 21 + 131, 50), qRgb(220, 30, 30));
  EXPECT_EQ(item.pixel(boxLeft + 21 + 132, 50), qRgb(255, 255, 255));
  EXPECT_EQ(item.pixel(boxLeft + 60, 0), qRgb(220, 30, 30));
  EXPECT_EQ(item.pixel(boxLeft + 60, 97), qRgb(220, 30, 30));
  EXPECT_EQ(item.pixel(1, 50), qRgb(0, 0x96, 0xFF)) << "the selection bar";
  EXPECT_TRUE(NumberDrawn(item));
}

TEST_F(PicturePreviewDelegateTest, AnUnreadableFileLeavesTheBoxEmptyAndTheNumberDrawn) {
  const QImage item = PaintRow(folder_.path() + QStringLiteral("/没有的照片.jpg"), false);
  for (int x = PicturePreviewDelegate::kItemWidth - PicturePreviewDelegate::kBoxWidth; x < item.width(); x += 7) {
    ASSERT_EQ(item.pixel(x, 50), qRgb(255, 255, 255)) << x;
  }
  EXPECT_EQ(item.pixel(1, 50), qRgb(255, 255, 255)) << "no selection bar";
  EXPECT_TRUE(NumberDrawn(item));
}

TEST(PicturePreviewFitTest, ZeroSizesFitToNothing) {
  const QRect box(46, 0, 174, 98);
  EXPECT_EQ(PicturePreviewDelegate::FitInto(QSize(174, 130), box), QRect(67, 0, 132, 98));
  EXPECT_EQ(PicturePreviewDelegate::FitInto(QSize(348, 196), box), box);
  EXPECT_EQ(PicturePreviewDelegate::FitInto(QSize(400, 100), box), QRect(46, 27, 174, 44));
  EXPECT_TRUE(PicturePreviewDelegate::FitInto(QSize(0, 0), box).isEmpty());
  EXPECT_TRUE(PicturePreviewDelegate::FitInto(QSize(10, 0), box).isEmpty());
}

}  // namespace
