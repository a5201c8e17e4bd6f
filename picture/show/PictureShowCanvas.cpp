#include "picture/show/PictureShowCanvas.h"

#include <QFont>
#include <QPainter>

#include "picture/show/PictureShowLayout.h"

#include "platform/log/Log.h"

// After Qt: Xlib's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

void PictureShowCanvas::Put(Display* display, XWindowId window, const QImage& picture, const QRect& rect) {
  const QRect part = rect.intersected(picture.rect());
  if (display == nullptr || window == 0 || part.isEmpty() ||
      picture.format() != QImage::Format_ARGB32_Premultiplied) {
    return;
  }
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    return;
  }
  XImage* image = XCreateImage(display, attributes.visual, 32, ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uchar*>(picture.constBits())),
                               static_cast<unsigned>(picture.width()), static_cast<unsigned>(picture.height()), 32,
                               static_cast<int>(picture.bytesPerLine()));
  if (image == nullptr) {
    CLOG(WARNING) << "XCreateImage failed";
    return;
  }
  GC gc = XCreateGC(display, window, 0, nullptr);
  XPutImage(display, window, gc, image, part.x(), part.y(), part.x(), part.y(), static_cast<unsigned>(part.width()),
            static_cast<unsigned>(part.height()));
  XFreeGC(display, gc);
  image->data = nullptr;  // the picture keeps its pixels
  XDestroyImage(image);
  XFlush(display);
}

QImage PictureShowCanvas::Opaque(const QImage& image) {
  QImage opaque(image.size(), QImage::Format_ARGB32_Premultiplied);
  opaque.fill(Qt::black);
  QPainter painter(&opaque);
  painter.drawImage(0, 0, image);
  return opaque;
}

QImage PictureShowCanvas::Backdrop(const QSize& size, const QImage& background, const QString& title) {
  QImage backdrop(size, QImage::Format_ARGB32_Premultiplied);
  backdrop.fill(Qt::black);
  QPainter painter(&backdrop);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!background.isNull()) {
    painter.drawImage(backdrop.rect(), background);
  }
  // 13 points at the 96 dots per inch the desktop reports.
  QFont font(QStringLiteral("Microsoft YaHei UI"));
  font.setPixelSize(13 * 96 / 72);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, size.width(), PictureShowLayout::HeaderHeight(size.height())),
                   Qt::AlignCenter | Qt::TextSingleLine, title);
  return backdrop;
}

QImage PictureShowCanvas::Over(const QImage& under, const QRect& rect, const QImage& image) {
  QImage picture = Opaque(under.copy(rect));
  QPainter painter(&picture);
  painter.drawImage(0, 0, image);
  return picture;
}
