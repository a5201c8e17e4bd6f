#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <mutex>

#include "core/gui/ScreenScaling.h"
#include "picture/viewer/PictureWidget.h"
#include "presenter/ImageResource.h"

// Painting of the picture widget: the update rectangle is drawn in device pixels into the back
// buffer (background, photo, strokes, medal, placeholder) and that part copied to the screen.

namespace {

const QColor kPictureBackground(39, 40, 43);
const QColor kMissingTextColor(153, 153, 153);
constexpr int kMissingTextPoints = 20;
constexpr int kMissingTextRise = 10;

}  // namespace

void PictureWidget::paintEvent(QPaintEvent* event) {
  if ((!bitmap_ && !missing_ && !loading_) || backBuffer_.isNull()) {
    return;
  }
  const QRect update = PictureViewGeometry::ToQRect(ScaleRectByDevicePixelRatio(event->rect())) & backBuffer_.rect();
  PaintPicture(update);
  QPainter screen(this);
  screen.drawImage(QRectF(event->rect()), backBuffer_, QRectF(update));
}

void PictureWidget::PaintPicture(const QRect& update) {
  QPainter buffer(&backBuffer_);
  buffer.setClipRect(update);
  buffer.fillRect(PictureViewGeometry::ToQRect(view_.ClientRect()) & update, kPictureBackground);
  if (loading_) {
    // The background alone until the photo is decoded: its strokes follow with it.
    return;
  }
  if (bitmap_) {
    buffer.save();
    buffer.setClipRect(PictureViewGeometry::ToQRect(view_.Destination()) & update);
    buffer.setRenderHint(QPainter::SmoothPixmapTransform);
    buffer.setTransform(pictureTransform_);
    buffer.drawImage(QPoint(0, 0), *bitmap_);
    buffer.restore();
  }
  annotation_.Paint(buffer, update);
  if (CImageProxy* frame = medal_.CurrentFrame()) {
    std::lock_guard<std::mutex> lock(frame->lock);
    buffer.drawImage(QPoint(view_.ClientRect().right - frame->image.width(), view_.ClientRect().top), frame->image);
  }
  if (missing_) {
    PaintMissing(buffer, update);
  }
}

void PictureWidget::PaintMissing(QPainter& painter, const QRect& update) {
  const QRect client = PictureViewGeometry::ToQRect(view_.ClientRect());
  int imageBottom = client.center().y();
  if (CImageProxy* missing = cache_.GetMissingImage()) {
    std::lock_guard<std::mutex> lock(missing->lock);
    const QPoint at((client.width() - missing->image.width()) / 2, (client.height() - missing->image.height()) / 2);
    painter.drawImage(at, missing->image);
    imageBottom = at.y() + missing->image.height();
  }
  QRect area = PictureViewGeometry::ToQRect(view_.Destination());
  if (area.isEmpty()) {
    area = client;
  }
  area.setTop(imageBottom - kMissingTextRise);
  QFont font(QStringLiteral("Microsoft YaHei UI"));
  font.setPixelSize(qRound(kMissingTextPoints * logicalDpiY() * GetDevicePixelRatio() / 72.0));
  painter.setFont(font);
  painter.setPen(kMissingTextColor);
  painter.setClipRect(update);
  painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, tr("Picture is missing"));
}

void PictureWidget::resizeEvent(QResizeEvent* /*event*/) {
  const RECT client = ScaleRectByDevicePixelRatio(rect());
  const RECT& stored = view_.ClientRect();
  if (client.left == stored.left && client.top == stored.top && client.right == stored.right &&
      client.bottom == stored.bottom) {
    return;
  }
  view_.SetClientRect(client);
  const QRect area = PictureViewGeometry::ToQRect(client);
  backBuffer_ = area.isEmpty() ? QImage() : QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
  if (!bitmap_) {
    return;
  }
  UpdatePictureSize();
  view_.Refit();
  UpdateTextureTransform();
  UpdateCanvasSize();
  annotation_.SetCanvasRect(client);
  SetDrawingArea();
  UpdateAnnotationTransform();
}
