#include "presenter/ImageResource.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <string>

#include "presenter/annotation/CopyImageToAtlImage.h"
#include "tests/support/TestRoot.h"

namespace {

// A program folder below the test's root, with its images folder, filled by each case.
class ImageResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = QString::fromStdString(corvane::test::TestRoot()) + "/" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    images_ = program_ + "/resources/images/";
    QDir().mkpath(images_);
  }

  // Writes an image of `size` filled with the straight-alpha colour.
  static void Write(const QString& path, const QSize& size, const QColor& colour) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
  }

  void WriteFrames(const QString& folder, int count, const QSize& size, const QColor& colour) {
    for (int n = 0; n < count; ++n) {
      Write(folder + QString("/%1.png").arg(n), size, colour);
    }
  }

  ImageResource Load() { return ImageResource(program_.toStdString(), images_.toStdString()); }

  QString program_;
  QString images_;
};

TEST_F(ImageResourceTest, ASequenceEndsAtItsFirstMissingFrame) {
  WriteFrames(images_ + "medal/gold", 10, QSize(8, 8), Qt::yellow);
  EXPECT_EQ(Load().GetImageCount(3), 10);

  QFile::remove(images_ + "medal/gold/3.png");
  EXPECT_EQ(Load().GetImageCount(3), 3);
}

TEST_F(ImageResourceTest, UnknownTypesHaveNoFramesAndFallBackToTheFirstRedFrame) {
  WriteFrames(program_ + "/corvane/red", 2, QSize(8, 8), Qt::red);
  ImageResource images = Load();
  const struct {
    int type;
    int count;
  } cases[] = {{-1, 0}, {6, 0}, {0, 2}, {1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(images.GetImageCount(c.type), c.count) << "type " << c.type;
  }
  ASSERT_NE(images.GetImage(0, 0), nullptr);
  EXPECT_EQ(images.GetImage(6, 0), images.GetImage(0, 0));
  EXPECT_EQ(images.GetImage(-1, 5), images.GetImage(0, 0));
}

TEST_F(ImageResourceTest, FramesOutsideTheSequenceAreNone) {
  WriteFrames(program_ + "/corvane/blue", 2, QSize(8, 8), Qt::blue);
  ImageResource images = Load();
  const int indexes[] = {-1, 2, 1000};
  for (int index : indexes) {
    EXPECT_EQ(images.GetImage(1, index), nullptr) << "index " << index;
    EXPECT_EQ(images.GetSmallImage(1, index), nullptr) << "index " << index;
  }
  EXPECT_EQ(images.GetImage(2, 0), nullptr);  // an empty sequence
}

TEST_F(ImageResourceTest, SmallFramesAreSevenTenthsOfTheFrameTruncated) {
  WriteFrames(program_ + "/corvane/red", 1, QSize(101, 51), Qt::red);
  ImageResource images = Load();
  CImageProxy* small = images.GetSmallImage(0, 0);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->image.size(), QSize(70, 35));
  EXPECT_EQ(images.GetSmallImage(0, 0), small);  // made once
}

TEST_F(ImageResourceTest, SmallMedalsComeFromTheirOwnFiles) {
  WriteFrames(images_ + "medal/silver", 4, QSize(20, 20), Qt::gray);
  WriteFrames(images_ + "medal/silver_small", 2, QSize(9, 9), Qt::gray);
  ImageResource images = Load();
  ASSERT_NE(images.GetSmallImage(4, 1), nullptr);
  EXPECT_EQ(images.GetSmallImage(4, 1)->image.size(), QSize(9, 9));
  EXPECT_EQ(images.GetSmallImage(4, 2), nullptr);
}

TEST_F(ImageResourceTest, PremultiplyingScalesEachColourByAlpha) {
  const struct {
    QRgb straight;
    QRgb premultiplied;
  } cases[] = {
      {qRgba(50, 100, 200, 128), qRgba(25, 50, 100, 128)},  // R 50, G 100, B 200, A 128
      {qRgba(255, 255, 255, 255), qRgba(255, 255, 255, 255)},
      {qRgba(255, 10, 99, 0), qRgba(0, 0, 0, 0)},
      {qRgba(255, 255, 255, 1), qRgba(1, 1, 1, 1)},
  };
  for (const auto& c : cases) {
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, c.straight);
    ImageResource::Premultiply(image);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    const QRgb stored = reinterpret_cast<const QRgb*>(image.constScanLine(0))[0];
    EXPECT_EQ(stored, c.premultiplied) << std::hex << c.straight;
  }
}

TEST_F(ImageResourceTest, PicturesWithoutAlphaAreLeftAlone) {
  QImage image(1, 1, QImage::Format_RGB32);
  image.fill(QColor(50, 100, 200));
  ImageResource::Premultiply(image);
  EXPECT_EQ(image.format(), QImage::Format_RGB32);
  EXPECT_EQ(image.pixelColor(0, 0), QColor(50, 100, 200));
}

TEST_F(ImageResourceTest, CursorPicturesArePremultipliedAndOtherPenTypesGetThePoint) {
  Write(images_ + "point.png", QSize(32, 48), QColor(200, 100, 50, 128));
  Write(images_ + "arrow.png", QSize(10, 10), Qt::green);
  Write(images_ + "line.png", QSize(20, 4), Qt::blue);
  ImageResource images = Load();
  const QImage& point = images.GetCursorImage(1);
  ASSERT_EQ(point.size(), QSize(32, 48));
  EXPECT_EQ(reinterpret_cast<const QRgb*>(point.constScanLine(0))[0], qRgba(100, 50, 25, 128));
  EXPECT_EQ(images.GetCursorImage(2).size(), QSize(10, 10));
  EXPECT_EQ(images.GetCursorImage(3).size(), QSize(20, 4));
  const int others[] = {0, 4, -1, 2147483647};
  for (int penType : others) {
    EXPECT_EQ(&images.GetCursorImage(penType), &point) << "pen type " << penType;
  }
}

TEST_F(ImageResourceTest, AHalfTransparentFrameMadeSmallKeepsItsColourAndAlpha) {
  const QColor straight(200, 120, 40, 128);
  WriteFrames(program_ + "/corvane/purple", 1, QSize(100, 100), straight);
  ImageResource images = Load();
  CImageProxy* small = images.GetSmallImage(2, 0);
  ASSERT_NE(small, nullptr);
  const QColor seen = small->image.pixelColor(35, 35);  // read back as straight alpha
  const double tolerance = 255 * 0.02;
  EXPECT_NEAR(seen.alpha(), straight.alpha(), tolerance);
  EXPECT_NEAR(seen.red(), straight.red(), tolerance);
  EXPECT_NEAR(seen.green(), straight.green(), tolerance);
  EXPECT_NEAR(seen.blue(), straight.blue(), tolerance);
}

TEST_F(ImageResourceTest, MissingFilesLeaveEmptyPictures) {
  ImageResource images = Load();
  EXPECT_TRUE(images.GetCursorImage(1).isNull());
  EXPECT_TRUE(images.GetMissingImage()->image.isNull());
  EXPECT_TRUE(images.GetPictureShowCloseImage().isNull());
  EXPECT_EQ(images.GetImage(0, 0), nullptr);
  EXPECT_EQ(images.GetSmallImage(3, 0), nullptr);
}

TEST_F(ImageResourceTest, PictureShowButtonsKeepStraightAlpha) {
  Write(images_ + "PictureShow_Button_Close.png", QSize(4, 4), QColor(200, 100, 50, 128));
  Write(images_ + "image_2.png", QSize(4, 4), QColor(200, 100, 50, 128));
  ImageResource images = Load();
  EXPECT_EQ(images.GetPictureShowCloseImage().format(), QImage::Format_ARGB32);
  EXPECT_EQ(images.GetPictureShowImage(2)->image.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(images.GetPictureShowImage(9), images.GetPictureShowImage(1));
}

TEST(CopyImageToAtlImageTest, CopiesPixelForPixelAndRefusesAnEmptySource) {
  QImage source(3, 2, QImage::Format_ARGB32_Premultiplied);
  source.fill(qRgba(10, 20, 30, 40));
  QImage copy;
  ASSERT_TRUE(CopyImageToAtlImage(source, copy));
  EXPECT_EQ(copy, source);
  EXPECT_NE(copy.constBits(), source.constBits());  // a deep copy

  QImage untouched(1, 1, QImage::Format_RGB32);
  untouched.fill(Qt::red);
  EXPECT_FALSE(CopyImageToAtlImage(QImage(), untouched));
  EXPECT_EQ(untouched.pixelColor(0, 0), QColor(Qt::red));
}

}  // namespace
