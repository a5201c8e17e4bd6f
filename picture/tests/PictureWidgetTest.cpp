#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QGestureEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/notify/Singleton.h"
#include "phone/tests/RecordingPhone.h"
#include "picture/tests/TestImageCache.h"
#include "picture/viewer/PictureViewerProtocolHandler.h"
#include "picture/viewer/PictureWidget.h"
#include "presenter/annotation/AnnotationPluginMapper.h"
#include "tests/support/OffscreenApp.h"

namespace {

// The photo's four quarters, as stored.
const QColor kTopLeft(230, 20, 20);
const QColor kTopRight(20, 200, 20);
const QColor kBottomLeft(20, 20, 230);
const QColor kBottomRight(230, 230, 20);

bool Near(QRgb pixel, const QColor& colour) {
  return std::abs(qRed(pixel) - colour.red()) < 50 && std::abs(qGreen(pixel) - colour.green()) < 50 &&
         std::abs(qBlue(pixel) - colour.blue()) < 50;
}

// An APP1 segment holding only an EXIF orientation (little-endian TIFF, one IFD entry).
QByteArray ExifOrientationSegment(int orientation) {
  QByteArray payload("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
  payload.append(static_cast<char>(orientation));
  payload.append(QByteArray(7, '\0'));  // rest of the value, next IFD 0
  QByteArray segment("\xFF\xE1", 2);
  const int length = payload.size() + 2;
  segment.append(static_cast<char>(length >> 8));
  segment.append(static_cast<char>(length & 0xFF));
  return segment + payload;
}

// A JPEG of `size` in the four quarter colours, with an EXIF orientation unless it is 0.
bool WriteQuarteredPhoto(const QString& path, const QSize& size, int orientation) {
  QImage photo(size, QImage::Format_RGB32);
  const int w = size.width() / 2;
  const int h = size.height() / 2;
  photo.fill(kBottomRight);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      if (x < w || y < h) {
        photo.setPixel(x, y, (y < h ? (x < w ? kTopLeft : kTopRight) : kBottomLeft).rgb());
      }
    }
  }
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!photo.save(&buffer, "JPG", 95)) {
      return false;
    }
  }
  if (orientation != 0) {
    jpeg.insert(2, ExifOrientationSegment(orientation));
  }
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size();
}

QByteArray Sha256Of(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return QByteArray();
  }
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&file);
  return hash.result();
}

// A pinch on the widget, which takes pinches as the full-picture widget does.
void Pinch(PictureWidget& widget, qreal factor) {
  widget.GrabPinchGesture();
  QPinchGesture pinch;
  pinch.setScaleFactor(factor);
  pinch.setCenterPoint(QPointF(widget.width() / 2.0, widget.height() / 2.0));
  QGestureEvent event(QList<QGesture*>{&pinch});
  QApplication::sendEvent(&widget, &event);
}

// A move with the left button held (QTest moves only the cursor).
void DragTo(PictureWidget& widget, const QPoint& pos) {
  QMouseEvent move(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &move);
}

class PictureWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    corvane::test::OffscreenApp();
    ASSERT_TRUE(folder_.isValid());
    cache_ = corvane::test::MakeTestImageCache(folder_.path());
    ASSERT_NE(cache_, nullptr);
  }

  QString PathOf(const QString& name) const { return folder_.path() + "/" + name; }

  // A widget of `size` (logical pixels, ratio 1) showing the photo at `path`.
  std::unique_ptr<PictureWidget> Shown(const QString& path, const QSize& size, bool small = false) {
    auto widget = std::make_unique<PictureWidget>(small, *cache_);
    widget->resize(size);
    widget->show();
    widget->SetPicture(path.toStdWString(), PictureDecoder::Decode(path.toStdWString()), 1, 0, 0x00FF00FF, 12, false,
                       nullptr, false);
    return widget;
  }

  static QImage Rendered(PictureWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

  QTemporaryDir folder_;
  std::unique_ptr<ImageResource> cache_;
};

struct ViewCase {
  const char* name;
  std::function<bool(PictureWidget&)> act;
  bool result;
  float zoom;
  int angle;
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class PictureWidgetViewTest : public PictureWidgetTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(PictureWidgetViewTest, ZoomsAndTurnsWithinItsLimits) {
  ASSERT_TRUE(WriteQuarteredPhoto(PathOf(QStringLiteral("黑板.jpg")), QSize(400, 300), 0));
  auto widget = Shown(PathOf(QStringLiteral("黑板.jpg")), QSize(400, 300));
  ASSERT_TRUE(widget->HasPicture());
  EXPECT_EQ(GetParam().act(*widget), GetParam().result);
  EXPECT_FLOAT_EQ(widget->Zoom(), GetParam().zoom);
  EXPECT_EQ(widget->Angle(), GetParam().angle);
}

INSTANTIATE_TEST_SUITE_P(
    Views, PictureWidgetViewTest,
    ::testing::Values(
        ViewCase{"ZoomBelowOneAtOne", [](PictureWidget& w) { return w.SetZoom(0.5f); }, false, 1.0f, 0},
        ViewCase{"ZoomAboveFive", [](PictureWidget& w) { return w.SetZoom(7.0f); }, true, 5.0f, 0},
        ViewCase{"ZoomAtSix", [](PictureWidget& w) { return w.ZoomAt(6.0f, 100, 100), true; }, true, 1.0f, 0},
        ViewCase{"ZoomAtBelowOne", [](PictureWidget& w) { return w.ZoomAt(0.8f, 100, 100), true; }, true, 1.0f, 0},
        ViewCase{"ZoomAtTwo", [](PictureWidget& w) { return w.ZoomAt(2.0f, 100, 100), true; }, true, 2.0f, 0},
        ViewCase{"PinchOut", [](PictureWidget& w) { return Pinch(w, 2.0), true; }, true, 1.6f, 0},
        ViewCase{"PinchIn", [](PictureWidget& w) { return Pinch(w, 0.5), true; }, true, 1.0f, 0},
        ViewCase{"RotateBack", [](PictureWidget& w) { return w.Rotate(-90, true), true; }, true, 1.0f, 270},
        ViewCase{"RotateOver", [](PictureWidget& w) { return w.Rotate(450, true), true; }, true, 1.0f, 90}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return info.param.name; });

TEST_F(PictureWidgetTest, AMedalOfTenFramesStopsAfterTwentyNineTicksOnItsLastFrame) {
  ASSERT_TRUE(WriteQuarteredPhoto(PathOf(QStringLiteral("奖章.jpg")), QSize(400, 300), 0));
  auto widget = Shown(PathOf(QStringLiteral("奖章.jpg")), QSize(400, 300));
  widget->SetMedal(3);
  ASSERT_TRUE(widget->IsMedalAnimating());
  int ticks = 0;
  for (;;) {
    widget->OnPriceAnimation();
    if (!widget->IsMedalAnimating()) {
      break;
    }
    ASSERT_LT(++ticks, 100);
  }
  EXPECT_EQ(ticks, 29);
  EXPECT_EQ(widget->MedalFrame(), 9u);
  const QImage shown = Rendered(*widget);
  EXPECT_TRUE(Near(shown.pixel(shown.width() - 2, 1), corvane::test::MedalFrameColor(9)));
  EXPECT_TRUE(Near(shown.pixel(shown.width() - 30, 1), kTopRight)) << "the medal covers only its corner";
}

TEST_F(PictureWidgetTest, TurnsAPhotoUprightByItsExifOrientation) {
  ASSERT_TRUE(WriteQuarteredPhoto(PathOf(QStringLiteral("竖拍.jpg")), QSize(80, 60), 6));
  auto widget = Shown(PathOf(QStringLiteral("竖拍.jpg")), QSize(300, 300));
  const QImage shown = Rendered(*widget);
  // Upright 60 x 80, fitted to 225 x 300 from x 37.
  EXPECT_TRUE(Near(shown.pixel(300 - 37 - 20, 20), kTopLeft)) << "the top-left quarter turns to the top right";
  EXPECT_TRUE(Near(shown.pixel(37 + 20, 20), kBottomLeft));
  EXPECT_TRUE(Near(shown.pixel(37 + 20, 280), kBottomRight));
  EXPECT_TRUE(Near(shown.pixel(10, 150), QColor(39, 40, 43))) << "beside the photo";
}

TEST_F(PictureWidgetTest, AnOversizedPhotoIsShownWithoutRewritingItsFile) {
  const QString path = PathOf(QStringLiteral("大照片.jpg"));
  ASSERT_TRUE(WriteQuarteredPhoto(path, QSize(6000, 4000), 0));
  const QByteArray before = Sha256Of(path);
  auto widget = Shown(path, QSize(600, 400));
  ASSERT_TRUE(widget->HasPicture());
  const QImage shown = Rendered(*widget);
  EXPECT_TRUE(Near(shown.pixel(10, 10), kTopLeft));
  EXPECT_TRUE(Near(shown.pixel(590, 390), kBottomRight));
  EXPECT_EQ(Sha256Of(path), before);
}

TEST_F(PictureWidgetTest, AnUndecodableFileShowsTheMissingPicture) {
  const QString path = PathOf(QStringLiteral("坏照片.jpg"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("\xFF\xD8\xFF\xC0 not a photo");
  file.close();
  auto widget = Shown(path, QSize(300, 300));
  EXPECT_FALSE(widget->HasPicture());
  EXPECT_TRUE(widget->IsMissing());
  EXPECT_FALSE(widget->SetZoom(2.0f));
  const QImage shown = Rendered(*widget);
  EXPECT_TRUE(Near(shown.pixel(150, 140), corvane::test::MissingPictureColor()));
  EXPECT_TRUE(Near(shown.pixel(10, 10), QColor(39, 40, 43)));
}

TEST_F(PictureWidgetTest, AWidgetWithoutSizeNeitherZoomsNorMaps) {
  ASSERT_TRUE(WriteQuarteredPhoto(PathOf(QStringLiteral("空.jpg")), QSize(40, 30), 0));
  PictureWidget widget(false, *cache_);
  const std::wstring path = PathOf(QStringLiteral("空.jpg")).toStdWString();
  widget.SetPicture(path, PictureDecoder::Decode(path), 1, 0, 0, 3, false, nullptr, false);
  ASSERT_TRUE(widget.HasPicture());
  EXPECT_FALSE(widget.SetZoom(3.0f));
  widget.ZoomAt(2.0f, 100, 100);
  Pinch(widget, 2.0);
  widget.AnnotationDown(100, 100);
  widget.AnnotationUp(100, 100);
  EXPECT_FLOAT_EQ(widget.Zoom(), 1.0f);
  EXPECT_EQ(widget.ScaledSize(), QSize(0, 0));
}

TEST_F(PictureWidgetTest, SavesTheStoredPixelsTurnedAsShownIntoAPrivateFolder) {
  const QByteArray oldTemp = qgetenv("TMPDIR");
  ASSERT_TRUE(QDir().mkpath(PathOf(QStringLiteral("临时"))));
  qputenv("TMPDIR", PathOf(QStringLiteral("临时")).toUtf8());
  ASSERT_TRUE(WriteQuarteredPhoto(PathOf(QStringLiteral("板书.jpg")), QSize(80, 60), 6));
  auto widget = Shown(PathOf(QStringLiteral("板书.jpg")), QSize(300, 300));
  widget->Rotate(90, true);
  ASSERT_TRUE(widget->SetZoom(2.0f));
  const QString saved = QString::fromStdWString(widget->SaveAnnotatedPicture());
  qputenv("TMPDIR", oldTemp);
  ASSERT_FALSE(saved.isEmpty());
  EXPECT_FLOAT_EQ(widget->Zoom(), 1.0f);

  const QFileInfo info(saved);
  EXPECT_TRUE(std::regex_match(info.fileName().toStdString(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.jpg")))
      << info.fileName().toStdString();
  EXPECT_EQ(info.absolutePath(), PathOf(QStringLiteral("临时/corvane-%1/Corvane/Picture").arg(getuid())));
  struct stat folder {};
  ASSERT_EQ(stat(QFile::encodeName(info.absolutePath()).constData(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);

  QImageReader reader(saved);
  reader.setAutoTransform(false);
  const QImage image = reader.read();
  ASSERT_EQ(image.size(), QSize(80, 60));
  EXPECT_TRUE(Near(image.pixel(5, 5), kBottomRight));
  EXPECT_TRUE(Near(image.pixel(74, 5), kBottomLeft));
  EXPECT_TRUE(Near(image.pixel(5, 54), kTopRight));
  EXPECT_TRUE(Near(image.pixel(74, 54), kTopLeft));
}

// The engines of one widget, as a picture window finds them for its undo stack.
class OneWidgetMapper : public AnnotationPluginMapper {
 public:
  explicit OneWidgetMapper(PictureWidget& widget) : widget_(widget) {}
  std::vector<AnnotationPlugin*> Plugins() override { return {&widget_.AnnotationEngine()}; }

 private:
  PictureWidget& widget_;
};

TEST_F(PictureWidgetTest, ThePhonesStrokeIsShownOnThePhotoAndSavedWithIt) {
  const QByteArray oldTemp = qgetenv("TMPDIR");
  ASSERT_TRUE(QDir().mkpath(PathOf(QStringLiteral("笔迹"))));
  qputenv("TMPDIR", PathOf(QStringLiteral("笔迹")).toUtf8());
  ASSERT_TRUE(WriteQuarteredPhoto(PathOf(QStringLiteral("批注.jpg")), QSize(800, 600), 0));
  PictureWidget widget(false, *cache_);
  widget.resize(400, 300);
  widget.show();
  QUndoGroup undo;
  QUndoStack strokes(&undo);
  undo.setActiveStack(&strokes);
  widget.SetUndoGroup(&undo);
  const uint32_t magentaPen = 0x00FF00FF;
  const std::wstring path = PathOf(QStringLiteral("批注.jpg")).toStdWString();
  widget.SetPicture(path, PictureDecoder::Decode(path), 1, 0, magentaPen, 12, false,
                    std::make_shared<OneWidgetMapper>(widget), false);
  ASSERT_TRUE(widget.SetZoom(2.0f));  // the view shows the middle half of the photo
  // Along the photo's middle from 3/8 to 5/8 of its width: x 100 to 300 of the view.
  widget.AnnotationDown(24576, 32767);
  widget.AnnotationMove(32767, 32767);
  widget.AnnotationMove(40959, 32767);
  widget.AnnotationUp(40959, 32767);
  const QColor magenta(255, 0, 255);
  const QImage shown = Rendered(widget);
  EXPECT_TRUE(Near(shown.pixel(150, 150), magenta));
  EXPECT_TRUE(Near(shown.pixel(100, 100), kTopLeft)) << "the stroke is a line, not a band";
  EXPECT_TRUE(Near(shown.pixel(20, 160), kBottomLeft)) << "the stroke starts at x 100";

  const QString saved = QString::fromStdWString(widget.SaveAnnotatedPicture());
  qputenv("TMPDIR", oldTemp);
  ASSERT_FALSE(saved.isEmpty());
  const QImage image(saved);
  ASSERT_EQ(image.size(), QSize(800, 600));
  EXPECT_TRUE(Near(image.pixel(350, 300), magenta)) << "the stroke at the photo's own size";
  EXPECT_TRUE(Near(image.pixel(100, 310), kBottomLeft)) << "the stroke starts 3/8 in";
  EXPECT_TRUE(Near(image.pixel(350, 200), kTopLeft));
}

TEST_F(PictureWidgetTest, APressBesideThePhotoOnlyClicksAndOneOnItIsReported) {
  // The process-wide handler outlives the case: so does its phone.
  static RecordingPhone phone;
  Singleton<PictureViewerProtocolHandler>::Instance()->UsePhone(phone);
  ASSERT_TRUE(WriteQuarteredPhoto(PathOf(QStringLiteral("宽.jpg")), QSize(400, 100), 0));
  auto widget = Shown(PathOf(QStringLiteral("宽.jpg")), QSize(400, 300));  // the photo spans y 100-200
  widget->EnableAnnotation();
  phone.Take();
  QSignalSpy clicked(widget.get(), &PictureWidget::clicked);
  QSignalSpy dragEnd(widget.get(), &PictureWidget::dragEnd);

  QTest::mousePress(widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
  QTest::mouseRelease(widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(dragEnd.count(), 0);
  EXPECT_TRUE(phone.Take().empty());

  QTest::mousePress(widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
  EXPECT_EQ(clicked.count(), 2);
  const std::vector<RecordingPhone::Sent> sent = phone.Take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bytes, (std::vector<uint8_t>{0xF4, 0x7F, 0xFF, 0x7F, 0xFF}));
}

TEST_F(PictureWidgetTest, ADragMovesTheZoomedViewAndEndsWithAReleaseOnThePhoto) {
  ASSERT_TRUE(WriteQuarteredPhoto(PathOf(QStringLiteral("拖动.jpg")), QSize(400, 100), 0));
  auto widget = Shown(PathOf(QStringLiteral("拖动.jpg")), QSize(400, 300));
  ASSERT_TRUE(widget->SetZoom(2.0f));  // 800 x 200, the view at x 200 of it
  ASSERT_EQ(widget->Viewport().left, 200);
  QSignalSpy dragEnd(widget.get(), &PictureWidget::dragEnd);
  QTest::mousePress(widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
  DragTo(*widget, QPoint(150, 150));
  EXPECT_EQ(widget->Viewport().left, 250);
  DragTo(*widget, QPoint(0, 150));
  EXPECT_EQ(widget->Viewport().left, 400) << "as far as the photo reaches";
  QTest::mouseRelease(widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(0, 20));
  EXPECT_EQ(dragEnd.count(), 0) << "a release beside the photo keeps dragging";
  QTest::mouseRelease(widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(0, 150));
  EXPECT_EQ(dragEnd.count(), 1);
}

}  // namespace
